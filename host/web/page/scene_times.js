// Where the scenes start and the song ends, in ms of the PC's time, learned from the demo's
// trace ("scene N MS ..." and "end MS" lines): those of the build's own run (data/scenes.txt)
// stand in until a run shows them. The seek bar shows them: a mark at each scene's start,
// and the song's end as its length.

// The times, drawn into marks (the element over the seek bar) and seek (the bar).
export function createSceneTimes(marks, seek) {
  return {
    marks,
    seek,
    starts: new Map(), // scene number -> ms
    seen: new Set(), // scenes whose start a run has shown
    songEndMs: 0,
    scene: 0, // the scene that runs
  };
}

function learn(t, line, fromBuild, reachedEnd) {
  const m = /^(scene|end) (\d+)(?: (\d+))?/.exec(line);
  if (!m) return;
  if (m[1] === 'end') {
    if (reachedEnd) t.songEndMs = Number(m[2]);
  } else if (fromBuild) {
    if (!t.seen.has(Number(m[2]))) t.starts.set(Number(m[2]), Number(m[3]));
  } else {
    t.scene = Number(m[2]);
    t.seen.add(t.scene);
    t.starts.set(t.scene, Number(m[3]));
  }
  drawMarks(t);
}

// The trace of the build's own run (the text of data/scenes.txt).
export function learnBuildTrace(t, text) {
  for (const line of text.split('\n')) learn(t, line, true, true);
  drawMarks(t);
}

// A line of the running demo's trace. A run that a seek or Stop ended (cutShort) did not
// reach the song's end, whatever it says.
export function learnRunTrace(t, line, cutShort) {
  learn(t, line, false, !cutShort);
}

// After the setup program: the card may change, and the times with it, so the times runs
// showed no longer count as shown.
export function forgetRunTimes(t) {
  t.seen.clear();
}

function drawMarks(t) {
  if (!t.marks || !t.songEndMs) return;
  t.marks.textContent = '';
  for (const [n, ms] of t.starts) {
    const mark = document.createElement('span');
    mark.style.left = (100 * ms / t.songEndMs) + '%';
    mark.title = 'Scene ' + n;
    t.marks.appendChild(mark);
  }
  t.seek.max = String(t.songEndMs / 1000);
}
