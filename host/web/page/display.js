// The display: what the PC shows, in the page's 4:3 area.
//
// What the PC shows is drawn at its own size (320 x 200, or 640 x 400 for the text screen),
// then onto the visible canvas. Sharp scaling enlarges it a whole number of times with
// square pixels and smooths only the rest of the way to the 4:3 area, so that every row
// comes out the same height; ?scaling=nearest gives the canvas the picture as it is and lets
// the browser take the nearest pixel.
//
// Where the browser has a GPU, WebGL does that (webgl_screen.js). Without one (WebGL on a
// software renderer costs far more than the canvas), the 2D canvas draws the frame through
// the palette into source and enlarges it onto the visible canvas, which the browser
// smooths. ?render=webgl or ?render=canvas picks one. The text screen and the poster are
// drawn into source either way.
import { createWebglScreen } from './webgl_screen.js';
import { wholeFrame, createRgbaFrame, paintRgba, changedRect } from './canvas_frame.js';
import { createTextScreen, drawTextScreen, textScreenRows } from './text_screen.js';

// The display in elements.canvas, sized to the largest 4:3 area elements.stage holds (by
// sizing elements.frame). options: { render: 'webgl', 'canvas' or null for the best there
// is, nearest: true for nearest pixels }.
export function createDisplay(elements, options) {
  const source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  const sourceDraw = source.getContext('2d', { alpha: false });
  const screen = options.render === 'canvas' ? null
    : createWebglScreen(elements.canvas, options.render !== 'webgl');
  const d = {
    stage: elements.stage,
    frameElement: elements.frame,
    canvas: elements.canvas,
    screenText: elements.screenText, // the text screen's rows, for assistive technology
    nearest: options.nearest,
    source,
    sourceDraw,
    screen, // the WebGL side, or null for the 2D canvas
    draw: screen ? null : elements.canvas.getContext('2d', { alpha: false }),
    area: { width: 320, height: 200 }, // the 4:3 area in device pixels
    // The last frame shown. With WebGL, source is brought up to date only when read (stale);
    // with the 2D canvas, source holds it (frameInSource) and a new frame redraws only the
    // rectangle that changed, in source and on the visible canvas, so the browser composites
    // only that.
    frame: { pixels: new Uint8Array(320 * 200), palette: new Uint8Array(768), stale: false },
    frameInSource: false,
    rgba: createRgbaFrame(),
    shownIndexed: false, // what present() shows again when the area changes
    poster: null, // the poster's picture
    text: createTextScreen(),
    textShown: false, // whether the text screen's rows are in screenText
  };
  if (options.nearest) elements.canvas.classList.add('nearest');
  if (screen) screen.restored = () => present(d, d.shownIndexed);
  return d;
}

// Which way the display draws: 'webgl' or 'canvas'.
export function rendererOf(d) {
  return d.screen ? 'webgl' : 'canvas';
}

// The picture at its own size, in a 2D canvas (what tests read).
export function sourceOf(d) {
  if (d.frame.stale) frameToSource(d);
  return d.source;
}

function frameToSource(d, rect = wholeFrame) {
  paintRgba(d.rgba, d.frame, rect);
  setSourceSize(d, 320, 200);
  d.sourceDraw.putImageData(d.rgba.image, 0, 0, rect.x, rect.y, rect.width, rect.height);
  d.frame.stale = false;
  d.frameInSource = true;
}

// The size of the visible canvas: the whole-number enlargement for the 2D canvas, the area
// itself for WebGL, the picture's own size for nearest pixels.
function canvasSize(d, width, height) {
  if (d.nearest) return { w: width, h: height };
  if (d.screen) return { w: d.area.width, h: d.area.height };
  return { w: width * Math.max(1, Math.floor(d.area.width / width)),
    h: height * Math.max(1, Math.floor(d.area.height / height)) };
}

// Shows the frame (indexed) or what source holds; on the 2D canvas, only the rectangle given
// of source when the canvas keeps its size (each pixel becomes a block of whole device
// pixels there, so the rest stays exact).
function present(d, indexed, rect) {
  const { canvas, area, nearest } = d;
  const width = indexed ? 320 : d.source.width, height = indexed ? 200 : d.source.height;
  const { w, h } = canvasSize(d, width, height);
  let r = rect || { x: 0, y: 0, width, height };
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
    r = { x: 0, y: 0, width, height };
  }
  if (d.screen) {
    d.screen.show(indexed ? d.frame : d.source, width, height, nearest ? 1 : Math.max(1, Math.floor(area.width / width)),
      nearest ? 1 : Math.max(1, Math.floor(area.height / height)));
  } else {
    const kx = w / width, ky = h / height;
    d.draw.imageSmoothingEnabled = false;
    d.draw.drawImage(d.source, r.x, r.y, r.width, r.height, r.x * kx, r.y * ky, r.width * kx, r.height * ky);
  }
}

function setSourceSize(d, width, height) {
  if (d.source.width !== width || d.source.height !== height) {
    d.source.width = width;
    d.source.height = height;
  }
}

// Sizes the frame to the largest 4:3 area the stage holds, and shows the picture there again.
export function layoutDisplay(d) {
  const width = Math.min(d.stage.clientWidth, Math.floor(d.stage.clientHeight * 4 / 3));
  const height = Math.floor(width * 3 / 4);
  d.frameElement.style.width = width + 'px';
  d.frameElement.style.height = height + 'px';
  const scale = window.devicePixelRatio || 1;
  d.area = { width: Math.round(width * scale), height: Math.round(height * scale) };
  present(d, d.shownIndexed);
}

// The poster: the title picture (given once, then kept; made at build time from the same
// data), dimmed under the play control.
export function showPoster(d, picture) {
  if (picture !== undefined) d.poster = picture;
  setSourceSize(d, 320, 200);
  d.sourceDraw.fillStyle = '#000';
  d.sourceDraw.fillRect(0, 0, 320, 200);
  if (d.poster) d.sourceDraw.drawImage(d.poster, 0, 0, 320, 200);
  d.frame.stale = false;
  d.frameInSource = false;
  d.frameElement.classList.add('poster');
  d.frameElement.classList.remove('ended');
  d.shownIndexed = false;
  present(d, false);
  showTextRows(d, null);
}

// The text screen's rows in d.screenText, one element a row, each written only when it
// changed so that a screen reader tells what changed; none while a picture shows.
function showTextRows(d, rows) {
  const box = d.screenText, lines = rows ? rows.filter((r) => r.text !== '') : [];
  if (d.textShown !== !!rows) {
    d.textShown = !!rows;
    d.canvas.setAttribute('aria-label', rows ? 'The PC\'s text screen (its text follows)' : 'The demo\'s picture');
  }
  while (box.children.length > lines.length) box.lastChild.remove();
  lines.forEach((row, i) => {
    const text = (row.selected ? 'selected: ' : '') + row.text;
    if (!box.children[i]) box.append(document.createElement('div'));
    if (box.children[i].textContent !== text) box.children[i].textContent = text;
  });
}

// Draws a 320 x 200 frame of palette indices and its palette (red, green, blue for each).
export function presentFrame(d, pixels, palette) {
  const rect = d.screen || !d.frameInSource ? wholeFrame : changedRect(d.frame, pixels, palette);
  d.frame.pixels.set(pixels);
  d.frame.palette.set(palette);
  d.shownIndexed = !!d.screen;
  if (d.textShown) showTextRows(d, null);
  if (d.screen) {
    d.frame.stale = true;
    present(d, true);
  } else if (rect) {
    frameToSource(d, rect);
    present(d, false, rect);
  }
}

// Draws the 80 x 25 text screen (text_screen.js).
export function presentText(d, characters, attributes) {
  setSourceSize(d, 640, 400);
  drawTextScreen(d.text, d.sourceDraw, characters, attributes);
  d.frame.stale = false;
  d.frameInSource = false;
  d.shownIndexed = false;
  present(d, false);
  showTextRows(d, textScreenRows(characters, attributes));
}
