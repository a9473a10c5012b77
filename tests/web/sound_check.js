// What a recording of a sound output tells: its dropouts (runs of silence that the song does
// not have) and how closely it matches a reference render, aligned. Recordings are raw
// 16-bit little-endian stereo; the reference is a WAV file resampled by sox to the same rate.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');

// Mono samples of a raw 16-bit stereo recording, as floats.
function readRawStereo(file) {
  const bytes = fs.readFileSync(file);
  const frames = Math.floor(bytes.length / 4);
  const out = new Float32Array(frames);
  for (let i = 0; i < frames; i++) out[i] = (bytes.readInt16LE(4 * i) + bytes.readInt16LE(4 * i + 2)) / 65536;
  return out;
}

// Mono samples of any WAV file at rate, converted by sox.
function readWavAt(file, rate) {
  const raw = execFileSync('sox', [file, '-t', 'raw', '-e', 'signed', '-b', '16', '-c', '1', '-r', String(rate), '-'],
    { maxBuffer: 1 << 30 });
  const out = new Float32Array(raw.length / 2);
  for (let i = 0; i < out.length; i++) out[i] = raw.readInt16LE(2 * i) / 32768;
  return out;
}

// Where the sound is: the first and last sample louder than the floor.
function soundSpan(samples, floor) {
  let first = 0, last = samples.length - 1;
  while (first < samples.length && Math.abs(samples[first]) <= floor) first++;
  while (last > first && Math.abs(samples[last]) <= floor) last--;
  return { first, last };
}

// Runs of silence of at least minMs between the first and the last sound, with their start
// in seconds. Silence is no louder than the floor (one step of 16 bits by default).
function silentRuns(samples, rate, minMs = 3, floor = 1.5 / 32768) {
  const { first, last } = soundSpan(samples, floor);
  const min = Math.round(rate * minMs / 1000);
  const runs = [];
  let start = -1;
  for (let i = first; i <= last; i++) {
    if (Math.abs(samples[i]) <= floor) {
      if (start < 0) start = i;
    } else if (start >= 0) {
      if (i - start >= min) runs.push({ at: start / rate, ms: (i - start) * 1000 / rate });
      start = -1;
    }
  }
  return { first: first / rate, last: last / rate, runs };
}

function correlation(a, aFrom, b, bFrom, n) {
  let sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (let i = 0; i < n; i++) {
    const x = a[aFrom + i], y = b[bFrom + i];
    sa += x; sb += y; saa += x * x; sbb += y * y; sab += x * y;
  }
  const va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  return va > 0 && vb > 0 ? (sab - sa * sb / n) / Math.sqrt(va * vb) : 0;
}

// Averages of `by` samples: a cheap low-pass for the coarse search.
function decimate(samples, by) {
  const out = new Float32Array(Math.floor(samples.length / by));
  for (let i = 0; i < out.length; i++) {
    let s = 0;
    for (let k = 0; k < by; k++) s += samples[i * by + k];
    out[i] = s / by;
  }
  return out;
}

// The best correlations of n samples of a from aFrom with b, over b's starts from lo to hi:
// the `keep` highest peaks, best first.
function bestLags(a, aFrom, b, lo, hi, n, keep) {
  const peaks = [];
  let before = -2, here = -2;
  const last = Math.min(hi, b.length - n);
  for (let j = Math.max(0, lo); j <= last + 1; j++) {
    const after = j <= last ? correlation(a, aFrom, b, j, n) : -2;
    if (j > Math.max(0, lo) && here >= before && here >= after) {
      peaks.push({ at: j - 1, c: here });
      peaks.sort((x, y) => y.c - x.c);
      if (peaks.length > keep) peaks.pop();
    }
    before = here;
    here = after;
  }
  return peaks.length ? peaks : [{ at: Math.max(0, lo), c: -2 }];
}

const coarse = 32, finer = 4;

// Where n samples of the recording from `from` stand in the reference, from `lo` to `hi`: the
// few best places in a coarse copy of both, each refined in a finer copy and then sample by
// sample. A match that falls between two coarse blocks is blurred there, and a song that
// repeats itself can then look closer elsewhere, so one coarse place is not enough.
function placeStretch(rec, ref, from, hi, n, lo = 0) {
  let best = { at: 0, c: -2 };
  for (const a of bestLags(rec.by32, Math.round(from / coarse), ref.by32, Math.round(lo / coarse), Math.round(hi / coarse),
    Math.round(n / coarse), 8)) {
    const [b] = bestLags(rec.by4, Math.round(from / finer), ref.by4, (a.at - 1) * coarse / finer,
      (a.at + 1) * coarse / finer, Math.round(n / finer), 1);
    const [c] = bestLags(rec.all, from, ref.all, (b.at - 1) * finer, (b.at + 1) * finer, n, 1);
    if (c.c > best.c) best = c;
  }
  return best;
}

const copies = (samples) => ({ all: samples, by4: decimate(samples, finer), by32: decimate(samples, coarse) });

// Everything about one recording against the reference: dropouts (silent runs beyond those
// the reference has), and how the sound itself matches: stretches of 0.25 s that no dropout
// touches, spread over the recording, each looked for in the reference anywhere the song could
// be by then (a dropout only ever makes it later), first in a coarse copy of both, then finer,
// then sample by sample, and correlated there; the median of them.
function checkRecording(recordingFile, referenceWav, rate) {
  const recording = readRawStereo(recordingFile);
  const reference = readWavAt(referenceWav, rate);
  const heard = silentRuns(recording, rate), meant = silentRuns(reference, rate);
  const rec = copies(recording), ref = copies(reference);
  const stretch = Math.round(0.25 * rate), count = 40, found = [];
  const earliest = Math.round((heard.first - meant.first - 0.5) * rate);
  for (let k = 0; k < count; k++) {
    const t = heard.first + (k + 0.5) / count * (heard.last - heard.first - 0.5);
    if (heard.runs.some((r) => r.at < t + 0.25 && r.at + r.ms / 1000 > t)) continue;
    const from = Math.round(t * rate);
    const c = placeStretch(rec, ref, from, from - earliest, stretch);
    found.push({ at: t, inSong: c.at / rate, correlation: c.c });
  }
  const sorted = found.map((m) => m.correlation).sort((x, y) => x - y);
  return {
    seconds: heard.last - heard.first,
    dropouts: Math.max(0, heard.runs.length - meant.runs.length),
    silentRuns: heard.runs.length,
    referenceSilentRuns: meant.runs.length,
    silenceMs: heard.runs.reduce((sum, r) => sum + r.ms, 0),
    firstRuns: heard.runs.slice(0, 5),
    cleanStretches: found.length,
    correlation: sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0,
    lowestCorrelation: sorted.length ? sorted[0] : 0,
  };
}

// When the sound from each of the reference's moments (ms) was heard in a recording (ms from
// its first sample), each looked for within 3 s of where it was expected (ms): 0.25 s of the
// reference from the moment, placed in the recording. Each { at, correlation }.
function heardAt(recordingFile, referenceWav, rate, moments) {
  const rec = copies(readRawStereo(recordingFile)), ref = copies(readWavAt(referenceWav, rate));
  const n = Math.round(0.25 * rate);
  return moments.map(({ ms, expectedMs }) => {
    const from = Math.round(ms * rate / 1000), around = Math.round(expectedMs * rate / 1000);
    const c = placeStretch(ref, rec, from, around + 3 * rate, n, Math.max(0, around - 3 * rate));
    return { at: c.at * 1000 / rate, correlation: c.c };
  });
}

// When (ms on the system's clock) a recording's sample at ms from its start was played, from
// arrivals: [when a block came, the frames recorded with it] for every block in order. A block
// comes a little after its last sample was played, so of the blocks around the sample the one
// that came soonest tells best. Only those within windowMs count: a sound server's clock is not
// quite the system's (a PulseAudio null sink that a browser plays into runs about 100 ppm
// fast), and one figure for the whole recording is off by that drift over the minutes between.
function playedAt(arrivals, rate, ms, windowMs = 5000) {
  let best = Infinity;
  for (const [when, frames] of arrivals) {
    const first = when - frames * 1000 / rate;
    if (Math.abs(frames * 1000 / rate - ms) <= windowMs) best = Math.min(best, first);
  }
  return best + ms;
}

module.exports = { readRawStereo, silentRuns, checkRecording, copies, placeStretch, heardAt, playedAt };
