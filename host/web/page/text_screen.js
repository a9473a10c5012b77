// The 80 x 25 text screen, drawn as the PC shows it: each cell 8 x 16 pixels, its character
// in its colours, the line-drawing characters, shades and blocks drawn so that they join.

const textColours = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa',
  '#aa5500', '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff',
  '#ffff55', '#ffffff'];


// The line-drawing characters: the arms up, down, left and right, 1 single, 2 double.
const lines = {};
('\u2500 0011 \u2502 1100 \u250c 0101 \u2510 0110 \u2514 1001 \u2518 1010 \u251c 1101 ' +
 '\u2524 1110 \u252c 0111 \u2534 1011 \u253c 1111 \u2550 0022 \u2551 2200 \u2552 0102 ' +
 '\u2553 0201 \u2554 0202 \u2555 0120 \u2556 0210 \u2557 0220 \u2558 1002 \u2559 2001 ' +
 '\u255a 2002 \u255b 1020 \u255c 2010 \u255d 2020 \u255e 1102 \u255f 2201 \u2560 2202 ' +
 '\u2561 1120 \u2562 2210 \u2563 2220 \u2564 0122 \u2565 0211 \u2566 0222 \u2567 1022 ' +
 '\u2568 2011 \u2569 2022 \u256a 1122 \u256b 2211 \u256c 2222').replace(/(\S) (\d{4})/g,
  (m, c, arms) => { lines[c.codePointAt(0)] = [...arms].map(Number); });

// Draws the arms so that double lines meet as they do on the screen: each of a double
// arm's two lines stops at the nearest line of the arm beside it.
function drawLines(g, [up, down, left, right]) {
  const cx = 3, cy = 7, far = (arm) => (arm === 2 ? 1 : 0);
  const offsets = (arm) => (arm === 2 ? [-1, 1] : arm ? [0] : []);
  const h = (y, x0, x1) => g.fillRect(x0, y, x1 - x0 + 1, 1);
  const v = (x, y0, y1) => g.fillRect(x, y0, 1, y1 - y0 + 1);
  for (const s of offsets(right)) {
    const side = s < 0 ? up : down, other = s < 0 ? down : up;
    h(cy + s, !s ? cx : side ? cx + far(side) : other ? cx - far(other) : left ? 0 : cx - 1, 7);
  }
  for (const s of offsets(left)) {
    const side = s < 0 ? up : down, other = s < 0 ? down : up;
    h(cy + s, 0, !s ? cx : side ? cx - far(side) : other ? cx + far(other) : right ? 7 : cx + 1);
  }
  for (const s of offsets(up)) {
    const side = s < 0 ? left : right, other = s < 0 ? right : left;
    v(cx + s, 0, !s ? cy : side ? cy - far(side) : other ? cy + far(other) : down ? 15 : cy + 1);
  }
  for (const s of offsets(down)) {
    const side = s < 0 ? left : right, other = s < 0 ? right : left;
    v(cx + s, !s ? cy : side ? cy + far(side) : other ? cy - far(other) : up ? 0 : cy - 1, 15);
  }
}

// The shades and blocks: which pixels of a cell are lit.
const blocks = {
  0x2591: (x, y) => x % 4 === (y % 2) * 2, 0x2592: (x, y) => (x + y) % 2 === 0,
  0x2593: (x, y) => x % 4 !== (y % 2) * 2, 0x2588: () => true, 0x2580: (x, y) => y < 8,
  0x2584: (x, y) => y >= 8, 0x258c: (x) => x < 4, 0x2590: (x) => x >= 4,
};

function cell(cells, character, attribute) {
  const key = character * 256 + attribute;
  let c = cells.get(key);
  if (c) return c;
  c = document.createElement('canvas');
  c.width = 8;
  c.height = 16;
  const g = c.getContext('2d');
  g.fillStyle = textColours[(attribute >> 4) & 7];
  g.fillRect(0, 0, 8, 16);
  g.fillStyle = textColours[attribute & 15];
  if (lines[character]) {
    drawLines(g, lines[character]);
  } else if (blocks[character]) {
    for (let y = 0; y < 16; y++) {
      for (let x = 0; x < 8; x++) if (blocks[character](x, y)) g.fillRect(x, y, 1, 1);
    }
  } else if (character !== 0x20) {
    g.font = '32px "DejaVu Sans Mono", "Liberation Mono", monospace';
    const m = g.measureText('M');
    const height = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
    g.setTransform(8 / m.width, 0, 0, 16 / height, 0, 0);
    g.fillText(String.fromCodePoint(character), 0, m.fontBoundingBoxAscent);
  }
  cells.set(key, c);
  return c;
}

// The cells drawn so far, 8 x 16 canvases, drawn once for each character and attribute.
export function createTextScreen() {
  return { cells: new Map() };
}

// Draws the screen, each cell's character (a Unicode code point) and its attribute
// (background x 16 + foreground), into g, 640 x 400.
export function drawTextScreen(t, g, characters, attributes) {
  for (let i = 0; i < 80 * 25; i++) {
    g.drawImage(cell(t.cells, characters[i], attributes[i]), (i % 80) * 8, Math.floor(i / 80) * 16);
  }
}

// The screen's text for assistive technology: each row's words, the frames, shades and
// blocks left out (as blanks) and each run of blanks made one, and whether the row holds the
// highlighted bar of a menu (cells on light grey, as a selected item is shown).
export function textScreenRows(characters, attributes) {
  const rows = [];
  for (let y = 0; y < 25; y++) {
    let text = '', selected = false;
    for (let x = 0; x < 80; x++) {
      const c = characters[y * 80 + x];
      text += c >= 0x2500 && c <= 0x259f ? ' ' : String.fromCodePoint(c);
      if (attributes[y * 80 + x] >> 4 === 7) selected = true;
    }
    rows.push({ text: text.replace(/\s+/g, ' ').trim(), selected });
  }
  return rows;
}
