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

// The correlation of `seconds` of the reference from `at` with the recording, at the lag
// (near `guess`, within `search` seconds) where they match best: first on a coarse grid,
// then sample by sample.
function alignedCorrelation(reference, recording, rate, at, guess, seconds = 3, search = 0.5) {
  const by = 8;
  const r = decimate(reference, by), s = decimate(recording, by);
  const n = Math.round(seconds * rate / by), from = Math.round(at * rate / by);
  let best = { lag: 0, c: -2 };
  const centre = Math.round(guess * rate / by), span = Math.round(search * rate / by);
  for (let lag = centre - span; lag <= centre + span; lag++) {
    if (from + lag < 0 || from + lag + n > s.length || from + n > r.length) continue;
    const c = correlation(r, from, s, from + lag, n);
    if (c > best.c) best = { lag, c };
  }
  const fine = { lag: best.lag * by, c: -2 };
  const N = n * by, F = from * by;
  for (let lag = best.lag * by - by; lag <= best.lag * by + by; lag++) {
    if (F + lag < 0 || F + lag + N > recording.length || F + N > reference.length) continue;
    const c = correlation(reference, F, recording, F + lag, N);
    if (c > fine.c) { fine.lag = lag; fine.c = c; }
  }
  return { at, lagSeconds: fine.lag / rate, correlation: fine.c };
}

// Everything about one recording against the reference: dropouts (silent runs beyond those
// the reference has) and the aligned correlation at a few places through the song.
function checkRecording(recordingFile, referenceWav, rate) {
  const recording = readRawStereo(recordingFile);
  const reference = readWavAt(referenceWav, rate);
  const heard = silentRuns(recording, rate), meant = silentRuns(reference, rate);
  const offset = heard.first - meant.first;
  const length = meant.last - meant.first;
  const places = [0.05, 0.3, 0.55, 0.8].map((f) => meant.first + f * length);
  const matches = places.map((at) => alignedCorrelation(reference, recording, rate, at, offset));
  return {
    seconds: heard.last - heard.first,
    dropouts: Math.max(0, heard.runs.length - meant.runs.length),
    silentRuns: heard.runs.length,
    referenceSilentRuns: meant.runs.length,
    silenceMs: heard.runs.reduce((sum, r) => sum + r.ms, 0),
    firstRuns: heard.runs.slice(0, 5),
    correlation: Math.min(...matches.map((m) => m.correlation)),
    matches,
  };
}

module.exports = { readRawStereo, silentRuns, alignedCorrelation, checkRecording };
