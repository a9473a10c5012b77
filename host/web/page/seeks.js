// Moving through the demo's run. The PC's time repeats exactly, so a seek runs the demo
// again from power-on: unseen and unheard up to the moment asked for, then as a run from
// the start shows it there. The running program is asked to stop for it (PageControl.Seek)
// and runs.js starts the next run from run.nextStart.
import { PageControl } from './page_h.js';
import { wakeProgram } from './wake.js';

// Runs the demo again to ms (or to the start of scene n when its time is not known yet),
// paused there if it is paused now.
export function seekTo(page, ms, n) {
  const { run, probe } = page;
  if (run.program !== 'demo' || run.control === PageControl.Stop) return;
  const paused = run.control === PageControl.Pause || (run.control === PageControl.Seek && run.nextStart.paused);
  run.nextStart = { ms: Math.max(0, ms), scene: n || 0, paused, seek: true };
  probe.seekAt = performance.now();
  probe.seekShownAt = 0;
  run.control = PageControl.Seek;
  wakeProgram(run);
}

// To the first retrace of a scene step scenes on (or back), from the scene a seek under way
// goes to: the run reaches its start once the scene has started.
export function seekScene(page, step) {
  const { run } = page;
  const scene = run.control === PageControl.Seek && run.nextStart.scene ? run.nextStart.scene : page.times.scene;
  if (step > 0 && scene >= 6) return;
  seekTo(page, 0, Math.min(6, Math.max(1, scene + step)));
}

// Where a seek by a time goes from: the moment a seek asked for already, if one is under way.
export function seekOrigin(page) {
  const run = page.run;
  return run.control === PageControl.Seek ? run.nextStart.ms : run.atMs;
}

// A paused moment is in the page's address, to be shared; a link with #t=SECONDS opens there.
export function followAddress(page) {
  const run = page.run;
  const keep = run.program === 'demo' && run.control === PageControl.Pause;
  const hash = keep ? '#t=' + (run.atMs / 1000).toFixed(3) : '';
  if (location.hash !== hash) history.replaceState(null, '', hash || location.pathname + location.search);
}

// Where the address asks a run to start: { ms, scene, paused } from #t=SECONDS, null without
// it; a time that is not one, or past the song's end, starts at 0 with a note for the status
// line ({ ms: 0, ..., note }).
export function startFromAddress(page) {
  const hash = location.hash;
  if (!hash.startsWith('#t=')) return null;
  let given = hash.slice(3);
  try {
    given = decodeURIComponent(given);
  } catch {} // not %-encoded as an address is: shown as it stands
  const endMs = page.times.songEndMs || Number(page.elements.seek.max) * 1000;
  const m = /^\d+(?:\.\d+)?$/.exec(given);
  const ms = m ? Number(given) * 1000 : NaN;
  const start = { ms: 0, scene: 0, paused: false };
  if (!m) start.note = `The link's time "${given}" is not a number of seconds: the demo starts at 0:00.`;
  else if (ms > endMs) start.note = `The link's time ${given} s is past the end (${(endMs / 1000).toFixed(1)} s): the demo starts at 0:00.`;
  else start.ms = ms;
  return start;
}

// A link's time given while the demo runs: the run goes there (or says why not), and the
// address then follows the run again.
export function followHashChange(page) {
  const { run, elements } = page;
  if (run.program !== 'demo' || run.control === PageControl.Stop) return;
  const start = startFromAddress(page);
  if (start && start.note) elements.status.textContent = start.note;
  else if (start) seekTo(page, start.ms);
  followAddress(page);
}