// The search that places a stretch of a recording in the reference (tests/web/sound_check.js),
// on a reference where the true place falls between two blocks of the coarse copy and a decoy,
// the same stretch under loud high-pitched noise, falls on a block: in the coarse copy the
// decoy looks closer, sample by sample it is not. And when a recording's samples were played,
// from when its blocks came, for a server whose clock runs 150 ppm fast. Needs only node.
'use strict';
const assert = require('assert');
const { copies, placeStretch, playedAt } = require('./sound_check');

let seed = 12345;
const noise = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 1073741824 - 1;
};

const n = 12000, from = 3200, length = 200000;
const stretch = Float32Array.from({ length: n }, noise);
const recording = Float32Array.from({ length: 20000 }, noise);
recording.set(stretch, from);
const reference = Float32Array.from({ length }, () => 0.3 * noise());
const truth = 70000, decoy = 140000; // 16 and 0 samples past a block of 32, as from is
reference.set(stretch, truth);
reference.set(stretch.map((x, i) => x + (i % 2 ? 1.5 : -1.5)), decoy);

const found = placeStretch(copies(recording), copies(reference), from, length - n, n);
assert.deepStrictEqual({ at: found.at, exact: found.c > 0.999 }, { at: truth, exact: true },
  `the stretch is placed where it is: ${JSON.stringify(found)}`);

// Four minutes of 20 ms blocks from a server 150 ppm fast, each coming 1 to 9 ms after its last
// sample was played: the moment a sample was played is found within 1.5 ms all along (one figure for the whole
// recording puts the first minute over 30 ms early).
const rate = 48000, start = 1e12, fast = 1.00015;
const arrivals = [];
for (let frames = 960; frames <= 240 * rate; frames += 960) {
  arrivals.push([start + frames * 1000 / rate / fast + 1 + 8 * (noise() + 1) / 2, frames]);
}
for (const ms of [1000, 30000, 120000, 215000]) {
  const error = playedAt(arrivals, rate, ms) - (start + ms / fast);
  assert.ok(Math.abs(error) < 1.5, `the sample at ${ms} ms is placed ${error.toFixed(2)} ms off`);
}
console.log('sound check test passed');
