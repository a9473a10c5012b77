// pack_page.js SITE_DIR OUT_FILE: writes the page as one file that plays from disk: the page,
// its script, the module, the poster and the demo's data, the binary files in base64 in
// window.tavFiles, where the page's loading (page/loading.js) looks before it fetches.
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
if (!html.includes(tag)) {
  console.error('pack_page.js: index.html does not load tav.js as expected');
  process.exit(1);
}
const packed = html.replace(tag, () =>
  '<script>window.tavFiles = ' + JSON.stringify(files) + ';</script>\n<script>' + inline(script) + '</script>');
fs.writeFileSync(out + '.tmp', packed);
fs.renameSync(out + '.tmp', out);
console.log(`${out}: ${packed.length} bytes`);
