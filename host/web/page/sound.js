// The sound: the cards' outputs, each an AudioContext that drains a ring of the card's frames
// (ring.worklet.js) at its own pace.
//
// Each card's output is an AudioContext of its own at the card's rate: the browser resamples
// it once, cleanly, to what the device takes. It asks for the output's blocks for playback
// (in chromium 32 ms at 16,000 Hz, against 10 ms for interaction: the audio threads wake a
// third as often). The card's play position is what the ring's side has taken, on the
// context's clock (the frames its renderer has passed, silence included), so the song
// follows what is heard whatever the output's latency. The card mixes the output's lead
// (web_audio.cpp, 150 ms) ahead of that, which absorbs a late turn of the program and leaves
// over 100 ms when a whole block has just been taken.
import ringProcessor from './ring.worklet.js';

// The outputs, with the figures they set on probe (and the latency hint they take from it).
// say(text) puts a line in the page's status; running() tells whether a program runs.
export function createSound(probe, { say, running }) {
  return { probe, say, running, outputs: new Map(), nextOutput: 1, lastOutput: 0, ringUrl: null,
    muted: false, volume: 1, mixedAtRetraces: [0, 0] };
}

function outputGain(s) {
  return s.muted ? 0 : s.volume * s.volume; // the slider follows loudness
}

// Opens an output at the card's rate and format; its id, or -1 when the page cannot play sound.
export function openOutput(s, rate, channels, bits) {
  if (!window.AudioContext || !window.AudioWorkletNode) return -1;
  const probe = s.probe;
  let context;
  try {
    context = new AudioContext({ sampleRate: rate, latencyHint: probe.latencyHint });
  } catch (error) {
    console.warn('No sound output at ' + rate + ' Hz: ' + error.message);
    return -1;
  }
  const id = s.nextOutput++;
  s.lastOutput = id;
  s.mixedAtRetraces = [0, 0];
  probe.outputs.push({ rate, channels, bits });
  const gain = context.createGain();
  gain.gain.value = outputGain(s);
  gain.connect(context.destination);
  const o = { rate, channels, bits, context, gain, node: null, pending: [], start: 0, written: 0,
    staging: Array.from({ length: channels }, () => new Float32Array(Math.ceil(rate / 4))), staged: 0,
    stagedPeak: 0, paused: false, closed: false };
  s.outputs.set(id, o);
  // A data: address, not a blob: one: a page opened from disk has no origin that a blob
  // could belong to.
  if (!s.ringUrl) s.ringUrl = 'data:text/javascript;base64,' + btoa(ringProcessor);
  context.audioWorklet.addModule(s.ringUrl).then(() => {
    if (o.closed) return;
    o.node = new AudioWorkletNode(context, 'tav-ring', { numberOfInputs: 0, numberOfOutputs: 1,
      outputChannelCount: [channels], processorOptions: { limit: rate, reportEvery: Math.round(rate / 4) } });
    o.node.port.onmessage = (e) => {
      probe.peak = Math.max(probe.peak, e.data.peak);
      probe.dropouts = e.data.dropouts;
      probe.overflow = e.data.overflow;
      probe.silentMs = e.data.silentFrames * 1000 / rate;
      probe.outputLatencyMs = (context.baseLatency + (context.outputLatency || 0)) * 1000;
    };
    o.node.connect(gain);
    o.start = context.currentTime;
    post(o, o.pending);
    o.pending = null;
  }, (error) => {
    s.say('The sound cannot play: ' + error.message);
  });
  watchOutput(s, o);
  return id;
}

// A browser may hold the sound back until the page is clicked; the song waits for it.
function watchOutput(s, o) {
  o.context.resume().catch(() => {});
  setTimeout(() => {
    if (!o.closed && o.context.state === 'suspended' && !o.paused) {
      s.say('The browser holds the sound back: click the page or press a key.');
    }
  }, 1500);
}

// On a click or a key: the outputs that the browser held back play.
export function resumeHeldSound(s) {
  for (const o of s.outputs.values()) {
    if (!o.paused && o.context.state === 'suspended') {
      o.context.resume().then(() => { if (s.running()) s.say(''); }, () => {});
    }
  }
}

function played(o) {
  if (!o.node) return 0;
  return Math.max(0, Math.floor((o.context.currentTime - o.start) * o.rate));
}

// Sample frames the output has taken since it opened, silence included: the play position.
export function playedFrames(s, id) {
  return played(s.outputs.get(id));
}

// Chunks to the ring, in one message, their buffers handed over. A chunk holds a
// Float32Array a channel and its loudest sample (peak), which the ring counts as it plays it.
function post(o, chunks) {
  o.node.port.postMessage(chunks, chunks.flatMap((chunk) => chunk.channels.map((c) => c.buffer)));
}

// What the program wrote in one turn goes to the ring as one chunk in one message when the
// turn ends (a message wakes the audio thread, and each array is garbage for both sides).
function sendWritten(o) {
  const frames = o.staged;
  o.staged = 0;
  if (o.closed || frames === 0) return;
  const chunk = { channels: o.staging.map((c) => c.slice(0, frames)), peak: o.stagedPeak };
  o.stagedPeak = 0;
  if (o.node) post(o, [chunk]);
  else o.pending.push(chunk);
}

// Queues count frames from the program's memory heap at byte at, behind those written before,
// converted through typed views into the turn's staging arrays.
export function writeOutput(s, id, heap, at, count) {
  const o = s.outputs.get(id);
  const samples = count * o.channels;
  const from = o.bits === 8 ? heap.subarray(at, at + samples)
    : at % 2 === 0 ? new Int16Array(heap.buffer, at, samples)
      : new Int16Array(heap.slice(at, at + 2 * samples).buffer);
  const scale = o.bits === 8 ? 1 / 128 : 1 / 32768, zero = o.bits === 8 ? 128 : 0;
  if (o.staged === 0) queueMicrotask(() => sendWritten(o));
  if (o.staging[0].length < o.staged + count) {
    o.staging = o.staging.map((c) => {
      const grown = new Float32Array(2 * (o.staged + count));
      grown.set(c.subarray(0, o.staged));
      return grown;
    });
  }
  let peak = o.stagedPeak;
  for (let c = 0; c < o.channels; c++) {
    const out = o.staging[c];
    for (let i = 0, p = c, q = o.staged; i < count; i++, p += o.channels, q++) {
      const v = (from[p] - zero) * scale;
      out[q] = v;
      if (v > peak) peak = v;
      else if (-v > peak) peak = -v;
    }
  }
  o.stagedPeak = peak;
  o.staged += count;
  o.written += count;
  // The longest the program kept the ring waiting: what a late turn of the page cost.
  const now = performance.now();
  if (o.lastWriteAt) s.probe.longestWriteGapMs = Math.max(s.probe.longestWriteGapMs || 0, now - o.lastWriteAt);
  o.lastWriteAt = now;
}

// The context stops with the PC: its clock, and so the card's play position, stands still.
export function pauseOutput(s, id, paused) {
  const o = s.outputs.get(id);
  o.paused = paused;
  if (paused) o.context.suspend().catch(() => {});
  else o.context.resume().catch(() => {});
}

export function closeOutput(s, id) {
  const o = s.outputs.get(id);
  o.closed = true;
  if (o.node) o.node.disconnect();
  o.context.close().catch(() => {});
  s.outputs.delete(id);
}

// Where the song stands in ms: the frames the card has made (it mixes just ahead of its
// play position, and the song moves only as it mixes). The trace's times are on the page's
// clock; this is on the music's.
export function songMs(s) {
  const o = s.outputs.get(s.lastOutput);
  return o ? o.written * 1000 / o.rate : 0;
}

// A retrace that the program shows: what the card had mixed by then, and by the one before.
// A picture answers to the sound mixed by the retrace before it: the program drew it after
// that one, from what the song had reached, and the card has mixed on since.
export function noteRetrace(s) {
  const o = s.outputs.get(s.lastOutput);
  s.mixedAtRetraces = [s.mixedAtRetraces[1], o ? o.written : 0];
}

function pictureFrames(s, o) {
  return Math.min(o.written, s.mixedAtRetraces[0] || o.written);
}

// Where the song stood (as songMs tells it) in the sound that a picture made now answers to.
export function pictureSongMs(s) {
  const o = s.outputs.get(s.lastOutput);
  return o ? pictureFrames(s, o) * 1000 / o.rate : 0;
}

// How long after now the sound mixed by the retrace before the last is heard, in ms; null
// without a playing output. The output's timestamp tells which moment of the context's clock
// is heard at which moment of the page's: the sound goes out that much after the context
// renders it. Its latency figures, which count the whole of the buffers the output may hold,
// stand in only before the output gives a timestamp.
export function soundDelayMs(s) {
  const o = s.outputs.get(s.lastOutput);
  if (!o || o.closed || o.paused) return null;
  const { context } = o;
  // Where on the context's clock that frame plays.
  const written = pictureFrames(s, o);
  const end = o.node ? Math.max(context.currentTime, o.start + written / o.rate) : context.currentTime + written / o.rate;
  const stamp = o.node && context.getOutputTimestamp ? context.getOutputTimestamp() : null;
  if (stamp && stamp.performanceTime > 0 && stamp.contextTime > 0) {
    return Math.max(0, stamp.performanceTime + (end - stamp.contextTime) * 1000 - performance.now());
  }
  return (end - context.currentTime + context.baseLatency + (context.outputLatency || 0)) * 1000;
}

// Mutes, unmutes or sets the volume ({ muted, volume }, either or both), on every output.
export function changeSound(s, change) {
  if ('muted' in change) s.muted = change.muted;
  if ('volume' in change) s.volume = change.volume;
  for (const o of s.outputs.values()) o.gain.gain.value = outputGain(s);
}
