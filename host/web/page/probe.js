// What tests and measurements read of the page, as window.tavPage: set as the page goes.
import { rendererOf, sourceOf } from './display.js';
import { showFrame } from './pictures.js';
import { songMs } from './sound.js';
import { startRun } from './runs.js';

// The figures the parts of the page set as they go; the sound adds overflow, silentMs,
// outputLatencyMs and longestWriteGapMs once it plays.
export function createProbe() {
  return {
    clickAt: 0, // when Play was pressed (performance.now())
    firstPictureAt: 0, // when the first picture that is not all black showed after it
    ended: [], // { program, status } of each run that ended
    trace: [], // the demo's trace: { line, songMs }, songMs where the song stood as it came
    outputs: [], // { rate, channels, bits } of each sound output opened
    latencyHint: 'playback', // what the sound outputs ask of the browser
    peak: 0, // the loudest sample played, 0 to 1
    dropouts: 0, // how often the output ran dry
    frames: 0, // the pictures taken
    wakes: 0, // how often the program woke from a sleep
    seekAt: 0, // when the last seek was asked for
    seekShownAt: 0, // when its picture showed
    meanPictureDelayMs: 0, // how long a picture waited for its sound, on average
    meanPictureLateMs: 0, // how long after it was made a picture showed, on average
    meanPictureOffMs: 0, // how long after its sound was heard a picture showed, on average
    cutsShown: [], // { line, songMs, soundMs, at }: the first picture after each line of the trace, shown at (ms since 1970)
  };
}

// Makes probe the page's window.tavPage, with what the page's parts hold: running (the
// program that runs), atMs (where the run stands), source (the picture at its own size,
// a canvas), renderer, and calls for tests: showFrame, songMs and startRun.
export function exposeProbe(probe, page) {
  Object.defineProperty(probe, 'running', { get: () => page.run.program });
  Object.defineProperty(probe, 'atMs', { get: () => page.run.atMs });
  Object.defineProperty(probe, 'source', { get: () => sourceOf(page.display) });
  probe.renderer = rendererOf(page.display);
  probe.showFrame = (pixels, palette) => showFrame(page.pictures, pixels, palette);
  probe.songMs = () => songMs(page.sound);
  probe.startRun = (program, start) => startRun(page, program, start);
  window.tavPage = probe;
}
