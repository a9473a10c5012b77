// The page's local server (scripts/serve-web.js) against requests that once stopped or
// stalled it, and what it serves: NUL and malformed escapes get 400 and the server lives on;
// a link that leads out of the site, a FIFO and a device are not served (a FIFO stalls
// nothing); a port in use is said in one line; gzip goes only where asked for. Needs only node.
'use strict';
const assert = require('assert');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const serverScript = path.join(__dirname, '../../scripts/serve-web.js');

function startServer(site, port) {
  const server = spawn(process.execPath, [serverScript, site, String(port)],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  server.errText = '';
  server.stderr.on('data', (d) => { server.errText += d; });
  server.ended = new Promise((resolve) => server.once('exit', (code) => resolve(code)));
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (d) => resolve({ server, address: new URL(d.toString().trim()) }));
    server.ended.then((code) => reject(new Error(`the server ended with ${code}: ${server.errText}`)));
  });
}

// Sends one raw request line and gives the status code of the answer (0 when none came).
function rawStatus(address, target) {
  return new Promise((resolve) => {
    const socket = net.connect(Number(address.port), address.hostname);
    let text = '';
    const timer = setTimeout(() => { socket.destroy(); resolve(0); }, 3000);
    socket.on('connect', () => socket.write(`GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`));
    socket.on('data', (d) => { text += d; });
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      const m = /^HTTP\/1\.1 (\d+)/.exec(text);
      resolve(m ? Number(m[1]) : 0);
    });
  });
}

// GET of a path with the Accept-Encoding given (none when null): the headers and the bytes.
function get(address, target, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === null ? {} : { 'Accept-Encoding': acceptEncoding };
    http.get({ host: address.hostname, port: address.port, path: target, headers }, (response) => {
      const parts = [];
      response.on('data', (d) => parts.push(d));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

// What each request's Accept-Encoding gets: gzip where taken, the file as it is otherwise;
// pictures as they are always.
async function checkGzip(address, site) {
  const script = 'const a = 1;\n'.repeat(500);
  fs.writeFileSync(path.join(site, 'big.js'), script);
  fs.writeFileSync(path.join(site, 'p.png'), 'png bytes');
  const cases = [
    ['/big.js', 'gzip, deflate, br', 'gzip'], ['/big.js', 'br;q=1.0, gzip;q=0.5', 'gzip'],
    ['/big.js', '*', 'gzip'], ['/big.js', null, undefined], ['/big.js', 'br', undefined],
    ['/big.js', 'gzip;q=0', undefined], ['/big.js', 'identity', undefined],
    ['/p.png', 'gzip', undefined],
  ];
  for (const [target, accept, want] of cases) {
    const { headers, body } = await get(address, target, accept);
    const what = `GET ${target} with Accept-Encoding ${accept}`;
    assert.strictEqual(headers['content-encoding'], want, what);
    assert.strictEqual(Number(headers['content-length']), body.length, what);
    const bytes = want === 'gzip' ? zlib.gunzipSync(body) : body;
    assert.strictEqual(bytes.toString(), fs.readFileSync(path.join(site, target)).toString(), what);
    if (target.endsWith('.js')) assert.strictEqual(headers.vary, 'Accept-Encoding', what);
  }
  // A file changed while served is sent new, not as the bytes gzipped before.
  fs.writeFileSync(path.join(site, 'big.js'), script + 'const b = 2;\n');
  const changed = await get(address, '/big.js', 'gzip');
  assert.ok(zlib.gunzipSync(changed.body).toString().endsWith('const b = 2;\n'), 'the changed file');
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-web-'));
  try {
    const site = path.join(work, 'site');
    fs.mkdirSync(path.join(site, 'data'), { recursive: true });
    fs.writeFileSync(path.join(site, 'index.html'), '<p>page</p>\n');
    fs.writeFileSync(path.join(site, 'data', 'a.tav'), 'tav');
    fs.writeFileSync(path.join(work, 'secret.txt'), 'outside\n');
    fs.symlinkSync('../secret.txt', path.join(site, 'out.txt'));
    fs.symlinkSync('data/a.tav', path.join(site, 'in.tav'));
    execFileSync('mkfifo', [path.join(site, 'fifo.js')]);
    let device = true;
    try {
      execFileSync('mknod', ['-m', '666', path.join(site, 'null.js'), 'c', '1', '3'], { stdio: 'ignore' });
    } catch {
      device = false;
      console.log('no private device node (mknod needs root); devices left untried');
    }

    const { server, address } = await startServer(site, 0);
    const cases = [
      ['/', 200], ['/data/a.tav', 200], ['/in.tav', 200],
      ['/%00', 400], ['/index.html%00.js', 400], ['/data/%00/a.tav', 400],
      ['/%', 400], ['/%zz', 400], ['/%E0%A4%A', 400], ['/%C0%AF', 400],
      ['/out.txt', 404], ['/../secret.txt', 404], ['/%2e%2e/secret.txt', 404],
      ['/nothing.js', 404], ['/data', 404],
    ];
    // More FIFO requests than the server has threads for files: none may hold one up.
    for (let i = 0; i < 6; i++) cases.push(['/fifo.js', 404]);
    if (device) cases.push(['/null.js', 404]);
    cases.push(['/', 200]);
    for (const [target, want] of cases) {
      const got = await rawStatus(address, target);
      assert.strictEqual(got, want, `GET ${target}: ${got}, not ${want} ${server.errText}`);
    }
    assert.strictEqual(server.exitCode, null, 'the server ended: ' + server.errText);
    await checkGzip(address, site);

    // A second server on the same port says so in one line and ends with status 1.
    const second = spawn(process.execPath, [serverScript, site, address.port], { stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    second.stderr.on('data', (d) => { err += d; });
    const code = await new Promise((resolve) => second.once('exit', resolve));
    assert.strictEqual(code, 1, 'a port in use: status ' + code);
    assert.strictEqual(err, `serve-web: port ${address.port} on 127.0.0.1 is in use; choose another (--port N)\n`);

    // A bad port or a missing folder: one line saying so, status 1, no stack trace.
    const refusals = [
      [[site, 'abc'], 'serve-web: the port must be a number from 0 to 65535, not "abc"\n'],
      [[site, '-1'], 'serve-web: the port must be a number from 0 to 65535, not "-1"\n'],
      [[site, '70000'], 'serve-web: the port must be a number from 0 to 65535, not "70000"\n'],
      [[site, '1.5'], 'serve-web: the port must be a number from 0 to 65535, not "1.5"\n'],
      [[path.join(work, 'missing')],
        `serve-web: cannot serve ${path.join(work, 'missing')}: no such folder\n`],
      [[path.join(site, 'index.html')],
        `serve-web: cannot serve ${path.join(site, 'index.html')}: not a folder\n`],
    ];
    for (const [args, want] of refusals) {
      const bad = spawn(process.execPath, [serverScript, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
      let said = '';
      bad.stderr.on('data', (d) => { said += d; });
      const status = await new Promise((resolve) => bad.once('exit', resolve));
      assert.strictEqual(status, 1, `serve-web ${args.join(' ')}: status ${status}`);
      assert.strictEqual(said, want, `serve-web ${args.join(' ')}`);
    }

    server.kill();
    await server.ended;
    console.log('serve-web: all checks passed');
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
