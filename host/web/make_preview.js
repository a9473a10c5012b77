// make_preview.js POSTER OUT: the picture a link to the page shows in a preview, from the
// poster (320x200, which the monitor shows at 4:3): 1200x630, as link previews want them, the
// poster at 840x630 in the middle on black, each pixel the average of the part of the poster
// it covers.
'use strict';
const fs = require('fs');
const { readPng, encodePng } = require('./png');

const [posterFile, out] = process.argv.slice(2);
if (!posterFile || !out) {
  console.error('usage: node make_preview.js POSTER OUT');
  process.exit(2);
}
const width = 1200, height = 630, pictureWidth = 840;

// For each of n cells over a line of from source pixels: the pixels it covers and how much of
// each, as fractions of the cell.
function weights(from, n) {
  const cells = [];
  for (let i = 0; i < n; i++) {
    const lo = i * from / n, hi = (i + 1) * from / n, parts = [];
    for (let s = Math.floor(lo); s < hi; s++) parts.push([s, (Math.min(hi, s + 1) - Math.max(lo, s)) * n / from]);
    cells.push(parts);
  }
  return cells;
}

let poster;
try {
  poster = readPng(posterFile);
} catch (error) {
  console.error('make_preview.js: ' + error.message);
  process.exit(1);
}
const columns = weights(poster.width, pictureWidth), rows = weights(poster.height, height);
const rgb = Buffer.alloc(width * height * 3);
const left = (width - pictureWidth) / 2;
for (let y = 0; y < height; y++) {
  for (let x = 0; x < pictureWidth; x++) {
    const sum = [0, 0, 0];
    for (const [sy, wy] of rows[y]) {
      for (const [sx, wx] of columns[x]) {
        const at = (sy * poster.width + sx) * 3;
        for (let c = 0; c < 3; c++) sum[c] += wy * wx * poster.rgb[at + c];
      }
    }
    const to = (y * width + left + x) * 3;
    for (let c = 0; c < 3; c++) rgb[to + c] = Math.min(255, Math.round(sum[c]));
  }
}
fs.writeFileSync(out + '.tmp', encodePng({ width, height, rgb }));
fs.renameSync(out + '.tmp', out);
