// The control bar over the bottom of the picture: shown while the pointer moves or a finger
// touches, while paused, and while the keyboard is on one of its controls; out of the
// keyboard's reach on the poster. Its time follows the run only while it shows: a change to
// a hidden bar still costs the browser a new layout and paint.
import { PageControl } from './page_h.js';

export function createBar() {
  return { hideTimer: 0, timeTimer: 0, held: false }; // held: the seek bar, by the pointer
}

function barShown(page) {
  const classes = page.elements.frame.classList;
  return !classes.contains('quiet') && !classes.contains('poster');
}

// Shows the bar, to hide it again after a while unless paused.
export function showBar(page) {
  const { elements: { frame }, bar, run } = page;
  frame.classList.remove('quiet');
  clearTimeout(bar.hideTimer);
  bar.hideTimer = setTimeout(() => {
    // A control that the keyboard is on keeps the bar shown; one the pointer clicked does not.
    if (run.program && run.control !== PageControl.Pause && !page.elements.bar.querySelector(':focus-visible')) {
      frame.classList.add('quiet');
    }
  }, 2500);
  showTime(page);
  if (!bar.timeTimer) {
    bar.timeTimer = setInterval(() => {
      if (barShown(page)) {
        showTime(page);
      } else {
        clearInterval(bar.timeTimer);
        bar.timeTimer = 0;
      }
    }, 250);
  }
}

// The time into the run, the PC's, as the demo shows it; only what changed is written.
export function showTime(page) {
  const { run, times, elements } = page;
  const seconds = Math.floor(run.atMs / 1000);
  const clock = (s) => Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
  const text = run.program === 'demo'
    ? clock(seconds) + (times.songEndMs ? ' / ' + clock(Math.round(times.songEndMs / 1000)) : '') : '';
  const bar = elements.seek, value = run.atMs / 1000;
  if (elements.time.textContent !== text) elements.time.textContent = text;
  if (!page.bar.held && Math.abs(Number(bar.value) - value) >= 0.005) {
    bar.value = String(value);
  }
}

// The pause button shows and says what it does: play while paused, pause while playing.
export function showPauseButton(page) {
  const button = page.elements.pause, paused = page.run.control === PageControl.Pause;
  button.innerHTML = paused ? '&#9654;' : '&#10074;&#10074;';
  button.setAttribute('aria-label', paused ? 'Play' : 'Pause');
  button.title = (paused ? 'Play' : 'Pause') + ' (P or Space)';
}

// The bar's controls take the keyboard's focus while a program runs, never on the poster
// (where the bar does not show): a control that has it there lets it go.
export function reachBar(page, reachable) {
  const bar = page.elements.bar;
  if (!reachable && bar.contains(document.activeElement)) document.activeElement.blur();
  bar.inert = !reachable;
}
