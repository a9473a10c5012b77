// The pictures the program gives, on their way to the display.
//
// A picture is taken once per frame that the page shows: more would never be seen. The next
// frame is asked for only when a picture came, so a still screen costs nothing.
//
// A frame belongs with the sound the card had mixed by the retrace before it (the program drew
// it from what the song had reached then), and that is heard once the output has played what
// it holds before it and passed it through its own latency (sound.js). So while a card plays,
// each frame waits in a short queue until then, and a loop on the browser's frames (asked for
// only while frames wait) shows the newest one that is due: a browser's frame comes every
// 16.7 ms at 60 Hz, so a picture shows in the one nearest its time, up to half of one early
// rather than up to a whole one late. Without sound (the virtual clock, no card), and while
// paused, a frame shows at once. The queue holds at most what 0.6 s brings at the PC's 70
// pictures a second (the lead and the output's latency take about 0.2 s; an output far slower
// than that shows its oldest frames early); its buffers are reused.
import { presentFrame, presentText } from './display.js';

const queueLimit = 42;

// The pictures for display, with the figures they set on probe. soundDelayMs() tells how
// long after now the sound mixed so far is heard, in ms (null while no sound plays), and
// songMs() where the song stands in that sound; seeking() whether a seek is under way, whose
// picture is not yet the one shown.
export function createPictures(display, probe, { soundDelayMs, songMs, seeking }) {
  return { display, probe, soundDelayMs, songMs, seeking, taken: false, waiting: [], spare: [], presentAsked: false,
    delays: 0, lates: 0, lastFrameAt: 0, frameMs: 1000 / 60, shownTrace: 0 };
}

// True when the page has shown a frame of its own since the last picture it took.
export function wantsPicture(p) {
  return !p.taken;
}

function pictureTaken(p) {
  if (!p.taken) requestAnimationFrame(() => { p.taken = false; });
  p.taken = true;
  p.probe.frames++;
}

// What the timings read: the moment a picture is really on the canvas.
function pictureOnScreen(p) {
  const now = performance.now();
  if (p.probe.seekAt && !p.probe.seekShownAt && !p.seeking()) p.probe.seekShownAt = now;
  return now;
}

// The first picture made after a line of the trace ("scene N ...") shows when (on the clock of
// the system, in ms) it reached the canvas, with where the song stood as the line came and in
// the sound the picture waited for: what tests measure against the sound heard.
function noteCut(p, trace, now, soundMs) {
  if (trace <= p.shownTrace) return;
  p.shownTrace = trace;
  const { line, songMs } = p.probe.trace[trace - 1];
  p.probe.cutsShown.push({ line, songMs, soundMs, at: performance.timeOrigin + now });
}

function show(p, pixels, palette, trace, soundMs) {
  presentFrame(p.display, pixels, palette);
  const now = pictureOnScreen(p);
  noteCut(p, trace, now, soundMs);
  if (!p.probe.firstPictureAt &&
      pixels.some((v) => palette[3 * v] || palette[3 * v + 1] || palette[3 * v + 2])) {
    p.probe.firstPictureAt = now;
  }
}

function showQueued(p, entry) {
  show(p, entry.pixels, entry.palette, entry.trace, entry.soundMs);
  const late = performance.now() - entry.madeAt;
  p.lates++;
  p.probe.meanPictureLateMs += (late - p.probe.meanPictureLateMs) / p.lates;
  const off = late - (entry.due - entry.madeAt);
  p.probe.meanPictureOffMs += (off - p.probe.meanPictureOffMs) / p.lates;
}

// Shows the newest frame due by the middle of the browser's next frame (every frame, when all
// is true) and frees those before it.
export function showDuePictures(p, all) {
  const now = performance.now();
  const { waiting } = p;
  let newest = -1;
  while (newest + 1 < waiting.length && (all || waiting[newest + 1].due <= now + p.frameMs / 2)) newest++;
  if (newest < 0) return;
  showQueued(p, waiting[newest]);
  for (let i = 0; i <= newest; i++) p.spare.push(waiting.shift());
}

function askPresent(p) {
  if (p.presentAsked || p.waiting.length === 0) return;
  p.presentAsked = true;
  requestAnimationFrame((at) => {
    p.presentAsked = false;
    // The browser's frame interval, from its frames in a row.
    if (p.lastFrameAt && at - p.lastFrameAt < 50) p.frameMs += (at - p.lastFrameAt - p.frameMs) / 16;
    p.lastFrameAt = at;
    showDuePictures(p, false);
    askPresent(p);
  });
}

// Forgets the frames that wait: none of them will show.
export function dropPictures(p) {
  while (p.waiting.length > 0) p.spare.push(p.waiting.shift());
}

// A 320 x 200 frame of palette indices and its palette (red, green, blue for each).
export function showFrame(p, pixels, palette) {
  pictureTaken(p);
  const delay = p.soundDelayMs();
  if (delay === null) {
    dropPictures(p);
    show(p, pixels, palette, p.probe.trace.length);
    return;
  }
  p.delays++;
  p.probe.meanPictureDelayMs += (delay - p.probe.meanPictureDelayMs) / p.delays;
  if (p.waiting.length === queueLimit) { // the oldest is nearest its time: it shows now
    showQueued(p, p.waiting[0]);
    p.spare.push(p.waiting.shift());
  }
  const entry = p.spare.pop() || { pixels: new Uint8Array(320 * 200), palette: new Uint8Array(768) };
  entry.pixels.set(pixels);
  entry.palette.set(palette);
  entry.madeAt = performance.now();
  entry.trace = p.probe.trace.length;
  entry.soundMs = p.songMs();
  entry.due = entry.madeAt + delay;
  p.waiting.push(entry);
  askPresent(p);
}

// The 80 x 25 text screen: each cell's character (a Unicode code point) and attribute. It
// shows at once, and no frame that waits shows after it.
export function showText(p, characters, attributes) {
  pictureTaken(p);
  dropPictures(p);
  presentText(p.display, characters, attributes);
  pictureOnScreen(p);
}
