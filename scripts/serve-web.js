// serve-web.js FOLDER [PORT]: serves FOLDER's files on 127.0.0.1 (PORT 0 or none: any free
// port) and prints the address on its first line. Only plain GET and HEAD of regular files
// that lie under FOLDER once every link is resolved; nothing is listed, nothing outside it is
// served, and no FIFO or device is ever opened. A bad request gets its answer; nothing a
// request holds ends the server. Files other than pictures go gzipped to a browser that takes
// gzip.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// What cannot be served is said in one line, status 1.
function refuse(why) {
  console.error('serve-web: ' + why);
  process.exit(1);
}

// The folder to serve, its links resolved.
function servedFolder(given) {
  const folder = path.resolve(given);
  let real;
  try {
    real = fs.realpathSync(folder);
  } catch (error) {
    refuse(`cannot serve ${folder}: ${error.code === 'ENOENT' ? 'no such folder' : error.message}`);
  }
  if (!fs.statSync(real).isDirectory()) refuse(`cannot serve ${folder}: not a folder`);
  return real;
}

// A port number from 0 to 65535, written as digits only.
function portNumber(text) {
  if (!/^[0-9]{1,5}$/.test(text) || Number(text) > 65535)
    refuse(`the port must be a number from 0 to 65535, not "${text}"`);
  return Number(text);
}

const root = servedFolder(process.argv[2] || '.');
const port = portNumber(process.argv[3] || '0');
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.wasm': 'application/wasm', '.tav': 'application/octet-stream', '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8', '.webmanifest': 'application/manifest+json' };
// A PNG is compressed already.
const compressible = (file) => path.extname(file) !== '.png';

// Whether the request's Accept-Encoding takes gzip (not refused with q=0).
function takesGzip(request) {
  const header = request.headers['accept-encoding'] || '';
  return header.split(',').some((part) => {
    const [coding, ...params] = part.trim().toLowerCase().split(';').map((p) => p.trim());
    if (coding !== 'gzip' && coding !== '*') return false;
    const q = params.find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  });
}

// Each file's gzipped bytes, made once for as long as its bytes stay the same.
const gzipped = new Map();
function gzipOf(file, body) {
  const kept = gzipped.get(file);
  if (kept && kept.body.equals(body)) return kept.gzip;
  const gzip = zlib.gzipSync(body, { level: 9 });
  gzipped.set(file, { body, gzip });
  return gzip;
}

// The path a request names, decoded; null when it is malformed or holds a NUL.
function requestedName(url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
  if (name.includes('\0')) return null;
  return name.endsWith('/') ? name + 'index.html' : name;
}

function inside(file) {
  return file.startsWith(root + path.sep);
}

// The file's bytes, or null when it is not a regular file inside the site. Links are
// resolved before anything is opened; the open never waits (O_NONBLOCK), and what it opened
// is checked again, in case the name changed in between.
async function readSiteFile(file) {
  let real;
  try {
    real = await fs.promises.realpath(file);
  } catch {
    return null;
  }
  if (!inside(real) || !(await fs.promises.stat(real)).isFile()) return null;
  const handle = await fs.promises.open(real,
    fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOFOLLOW);
  try {
    if (!(await handle.stat()).isFile()) return null;
    return await handle.readFile();
  } finally {
    await handle.close();
  }
}

async function answer(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const name = requestedName(request.url);
  const file = name === null ? null : path.join(root, path.normalize(name));
  if (file === null || !inside(file)) {
    response.writeHead(400).end();
    return;
  }
  let body = null;
  try {
    body = await readSiteFile(file);
  } catch {
    body = null;
  }
  if (body === null) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-cache' };
  if (compressible(file)) {
    headers.Vary = 'Accept-Encoding';
    if (takesGzip(request)) {
      body = gzipOf(file, body);
      headers['Content-Encoding'] = 'gzip';
    }
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

const server = http.createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) response.writeHead(500);
    response.end();
  });
});
server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
server.on('error', (error) => {
  if (error.code === 'EADDRINUSE') {
    console.error(`serve-web: port ${port} on 127.0.0.1 is in use; choose another (--port N)`);
  } else {
    console.error(`serve-web: cannot serve on port ${port}: ${error.message}`);
  }
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log('http://127.0.0.1:' + server.address().port + '/');
});
