// The page's own server (scripts/serve-web.js) on any free port of 127.0.0.1, for the browser
// tests: resolves with the process and the address it printed.
'use strict';
const { spawn } = require('child_process');
const path = require('path');

function startServer(site) {
  const server = spawn(process.execPath, [path.join(__dirname, '../../scripts/serve-web.js'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (d) => resolve({ server, address: d.toString().trim() }));
    server.once('exit', (code) => reject(new Error('the server ended with ' + code)));
  });
}

module.exports = { startServer };
