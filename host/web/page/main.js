// The page around the programs: the poster, the control bar and the keys, the canvas that
// shows the PC's display, the sound through an AudioWorklet, and SOUND.CFG in the browser's
// storage. This joins the page's parts, each a record of its own that its module's
// functions take, into the page record that runs, seeks and controls work on.
import { PageControl } from './page_h.js';
import { createBar } from './bar.js';
import { listenToControls } from './controls.js';
import { createDisplay, layoutDisplay, showPoster } from './display.js';
import { startLoading } from './loading.js';
import { createPictures, dropPictures } from './pictures.js';
import { createProbe, exposeProbe } from './probe.js';
import { programCalls } from './program_calls.js';
import { createRun } from './runs.js';
import { createSceneTimes, learnBuildTrace } from './scene_times.js';
import { createSound, pictureSongMs, resumeHeldSound, soundDelayMs } from './sound.js';

const params = new URLSearchParams(location.search);
const options = {
  virtualTime: params.has('virtual'), // for tests: the virtual clock, fast and silent
  nearest: params.get('scaling') === 'nearest',
  render: params.get('render'), // 'webgl' or 'canvas'; by default WebGL where it runs on a GPU
};
const $ = (id) => document.getElementById(id);
const elements = {
  stage: $('stage'), frame: $('frame'), canvas: $('screen'), screenText: $('screen-text'), status: $('status'),
  bar: $('bar'),
  play: $('play'), setup: $('setup'), pause: $('pause'), stop: $('stop'), seek: $('seek'),
  marks: $('marks'), time: $('time'), mute: $('mute'), volume: $('volume'),
  fullscreen: $('fullscreen'), keys: document.querySelectorAll('#keys button'),
};
// ?scaling=crt: index.html's overlay of scanlines and an aperture mask over the sharp picture.
if (params.get('scaling') === 'crt') elements.frame.classList.add('crt');
const say = (text) => { elements.status.textContent = text; };

const probe = createProbe();
const loading = startLoading();
const run = createRun();
const display = createDisplay(elements, options);
const sound = createSound(probe, { say, running: () => run.program !== null });
const pictures = createPictures(display, probe, {
  soundDelayMs: () => (options.virtualTime || run.control === PageControl.Pause ? null : soundDelayMs(sound)),
  songMs: () => pictureSongMs(sound),
  seeking: () => run.control === PageControl.Seek,
});
const times = createSceneTimes(elements.marks, elements.seek);
const page = { options, elements, probe, loading, run, display, sound, pictures, times, bar: createBar() };
page.calls = programCalls(page);
exposeProbe(probe, page);

loading.poster.then((picture) => {
  if (run.program) return;
  dropPictures(pictures);
  showPoster(display, picture);
});
loading.sceneTimes.then((text) => learnBuildTrace(times, text), () => {});
// Ready once the poster is up too, so that nothing draws over what a first run shows.
Promise.all([loading.compiled, loading.data, loading.poster]).then(() => {
  elements.play.disabled = false;
  elements.setup.disabled = false;
  say('Ready: press Play, Space or Enter.');
}, (error) => {
  say('The demo cannot be loaded: ' + error.message);
});

new ResizeObserver(() => layoutDisplay(display)).observe(elements.stage);
window.addEventListener('resize', () => layoutDisplay(display));
document.addEventListener('pointerdown', () => resumeHeldSound(sound));
document.addEventListener('keydown', () => resumeHeldSound(sound));
listenToControls(page);
