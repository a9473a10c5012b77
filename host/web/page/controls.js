// The person's controls: the keys (the keyboard, and the on-screen keys for the setup program
// on a touch screen), the poster's buttons and the control bar's.
import { PageControl, PageTypedKey } from './page_h.js';
import { showBar } from './bar.js';
import { startRun, togglePause, stopRun } from './runs.js';
import { seekTo, seekScene, seekOrigin, startFromAddress, followHashChange } from './seeks.js';
import { changeSound } from './sound.js';
import { wakeProgram } from './wake.js';

// The keys the setup program reads that type no character, as BIOS key codes.
const biosKeys = { ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
  Enter: 0x1C0D, Escape: 0x011B, Tab: 0x0F09, Backspace: 0x0E08 };

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => {});
}

// Mutes, unmutes or sets the volume, and shows it on the mute button.
function setSound(page, change) {
  const sound = page.sound;
  changeSound(sound, change);
  page.elements.mute.setAttribute('aria-pressed', String(sound.muted || sound.volume === 0));
}

// The setup program takes its keys as BIOS codes; true when key is one of them.
function keyForSetup(page, key) {
  let code = biosKeys[key];
  if (code === undefined && key.length === 1 && key.charCodeAt(0) < 0x80) {
    code = PageTypedKey + key.charCodeAt(0);
  }
  if (code === undefined) return false;
  page.run.keys.push(code);
  wakeProgram(page.run);
  return true;
}

// The demo's keys: Esc stops, P or Space pauses, M mutes, Left and Right seek by 10 s, Page
// Up and Page Down by scenes, Home to the start, and the full stop, paused, steps a retrace.
function keyForDemo(page, key, repeat) {
  const { run, sound } = page;
  if (key === 'Escape') stopRun(page);
  else if (repeat) return false;
  else if (key === 'p' || key === 'P' || key === ' ' || key === 'Pause') togglePause(page);
  else if (key === 'm' || key === 'M') setSound(page, { muted: !sound.muted });
  else if (key === 'ArrowLeft') seekTo(page, seekOrigin(page) - 10000);
  else if (key === 'ArrowRight') seekTo(page, seekOrigin(page) + 10000);
  else if (key === 'PageUp') seekScene(page, -1);
  else if (key === 'PageDown') seekScene(page, 1);
  else if (key === 'Home') seekTo(page, 0);
  else if (key === '.' && run.control === PageControl.Pause) seekTo(page, run.atMs + 1); // the next retrace
  else return false;
  showBar(page);
  return true;
}

// Every key of the page, from the keyboard or the on-screen keys. True when it was used.
function onKey(page, key, repeat) {
  if (key === 'F11') {
    toggleFullscreen();
    return true;
  }
  if (page.run.program === 'setup') return keyForSetup(page, key);
  if (page.run.program === 'demo') return keyForDemo(page, key, repeat);
  if ((key === ' ' || key === 'Enter') && !repeat && !page.elements.play.disabled) {
    startRun(page, 'demo', startFromAddress(page));
    return true;
  }
  return false;
}

// The keys that the focused element takes for itself: a button of the poster its Space and
// Enter, the volume slider its arrows and the like. The seek bar's are the page's seeks.
const sliderKeys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

function focusTakes(page, key) {
  const focus = document.activeElement, { elements, run } = page;
  if (!focus) return false;
  if (focus === elements.volume) return sliderKeys.has(key);
  return !run.program && focus.tagName === 'BUTTON' && !elements.bar.contains(focus) && (key === ' ' || key === 'Enter');
}

// Listens to the keys, the pointer over the picture and every button.
export function listenToControls(page) {
  const { elements } = page;
  elements.frame.addEventListener('pointermove', () => showBar(page));
  elements.frame.addEventListener('pointerdown', () => showBar(page));
  document.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey || focusTakes(page, e.key)) return;
    if (onKey(page, e.key, e.repeat)) e.preventDefault();
  });
  // The keyboard on a control of the bar shows the bar.
  elements.bar.addEventListener('focusin', () => showBar(page));
  elements.bar.addEventListener('focusout', () => { if (page.run.program) showBar(page); });
  window.addEventListener('hashchange', () => followHashChange(page));
  for (const button of elements.keys) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      onKey(page, button.dataset.key, false);
    });
  }
  elements.play.addEventListener('click', () => startRun(page, 'demo', startFromAddress(page)));
  // The bar follows the run except while the pointer holds it; let go, it seeks there.
  elements.seek.addEventListener('pointerdown', () => { page.bar.held = true; });
  document.addEventListener('pointerup', () => { page.bar.held = false; });
  document.addEventListener('pointercancel', () => { page.bar.held = false; });
  elements.seek.addEventListener('change', (e) => {
    page.bar.held = false;
    seekTo(page, Number(e.target.value) * 1000);
  });
  elements.setup.addEventListener('click', () => startRun(page, 'setup'));
  elements.pause.addEventListener('click', () => togglePause(page));
  elements.stop.addEventListener('click', () => stopRun(page));
  elements.mute.addEventListener('click', () => setSound(page, { muted: !page.sound.muted }));
  elements.volume.addEventListener('input', (e) => setSound(page, { volume: Number(e.target.value), muted: false }));
  elements.fullscreen.addEventListener('click', toggleFullscreen);
}
