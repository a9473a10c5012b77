// pack_page.js SITE_DIR OUT_FILE: writes the page as one file that plays from disk: the page,
// its script, the module, the poster and the demo's data, the binary files in base64 in
// window.tavFiles, where the page's loading (page/loading.js) looks before it fetches; its icon
// inline. Opened from disk it installs nothing, so it has no manifest and no service worker.
'use strict';
const fs = require('fs');
const path = require('path');

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node pack_page.js SITE_DIR OUT_FILE');
  process.exit(2);
}
const files = {};
for (const name of ['tav.wasm', 'poster.png', ...fs.readdirSync(path.join(site, 'data')).map((n) => 'data/' + n)]) {
  files[name] = fs.readFileSync(path.join(site, name)).toString('base64');
}
// Inside a script element only "</script" would end it early; JavaScript reads "<\/" as "</".
const inline = (code) => code.replace(/<\/(script)/gi, '<\\/$1');
const script = fs.readFileSync(path.join(site, 'tav.js'), 'utf8');
const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
const tag = '<script src="tav.js"></script>';
const icon = 'data:image/png;base64,' + fs.readFileSync(path.join(site, 'tav-32.png')).toString('base64');
// What index.html must hold, and what it becomes in the one file.
const changes = [
  ['href="tav-32.png"', 'href="' + icon + '"'],
  [/<link rel="(manifest|apple-touch-icon)"[^>]*>\n/g, ''],
  [/<script id="offline">[^]*?<\/script>\n/, ''],
  [tag, '<script>window.tavFiles = ' + JSON.stringify(files) + ';</script>\n<script>' + inline(script) + '</script>'],
];
let packed = html;
for (const [from, to] of changes) {
  const before = packed;
  packed = packed.replace(from, () => to);
  if (packed === before) {
    console.error(`pack_page.js: index.html does not hold ${from} as expected`);
    process.exit(1);
  }
}
fs.writeFileSync(out + '.tmp', packed);
fs.renameSync(out + '.tmp', out);
console.log(`${out}: ${packed.length} bytes`);
