// The output's side of the ring, on the browser's audio rendering thread (an AudioWorklet,
// loaded by sound.js): it plays the frames the page sends, in order, at the output's own
// pace. When it runs dry it plays silence for as long as nothing is there and goes on with
// the next frames as they come: the play position is the output's clock, so the card skips
// what fell behind it and the song keeps its time; the card's lead ahead of the position is
// the cushion, and it is whole again with the card's next turn. Now and then it tells the
// page how loud it played and how often it ran dry, when that changed.
//
// The page sends arrays of chunks, each chunk { channels: a Float32Array a channel, peak: its
// loudest sample }, counted in the peak as the chunk starts to play. Its options: limit,
// the most frames it holds (what comes beyond is dropped and counted as overflow), and
// reportEvery, the frames it plays between two looks at whether to report.
class TavRing extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.limit = o.limit;
    this.reportEvery = o.reportEvery;
    this.chunks = [];
    this.at = 0;
    this.queued = 0;
    this.started = false;
    this.dry = false;
    this.dropouts = 0;
    this.silentFrames = 0;
    this.overflow = 0;
    this.peak = 0;
    this.sinceReport = 0;
    this.lastReport = null;
    this.port.onmessage = (e) => {
      for (const chunk of e.data) {
        const frames = chunk.channels[0].length;
        if (this.queued + frames > this.limit) {
          this.overflow += frames;
        } else {
          this.chunks.push(chunk);
          this.queued += frames;
        }
      }
    };
  }
  process(inputs, outputs) {
    const out = outputs[0], n = out[0].length;
    let i = 0;
    while (i < n && this.chunks.length > 0) {
      const chunk = this.chunks[0], channels = chunk.channels, length = channels[0].length;
      if (this.at === 0) this.peak = Math.max(this.peak, chunk.peak);
      const take = Math.min(n - i, length - this.at);
      // Copied by hand: a view a channel at every quantum of 128 frames (125 a second at 16,000 Hz) is garbage the audio
      // thread would have to collect.
      for (let c = 0; c < out.length; c++) {
        const from = channels[Math.min(c, channels.length - 1)], to = out[c];
        for (let k = 0, at = this.at; k < take; k++, at++) to[i + k] = from[at];
      }
      i += take;
      this.at += take;
      this.queued -= take;
      if (this.at === length) {
        this.chunks.shift();
        this.at = 0;
      }
    }
    if (i > 0) this.started = true;
    if (i < n && this.started) {
      if (!this.dry) this.dropouts++;
      this.dry = true;
      this.silentFrames += n - i;
    } else {
      this.dry = false;
    }
    if (i < n) for (let c = 0; c < out.length; c++) out[c].fill(0, i);
    this.sinceReport += n;
    if (this.sinceReport >= this.reportEvery) {
      this.sinceReport = 0;
      // Only a change is told: a message wakes the page's main thread.
      const report = { peak: this.peak, dropouts: this.dropouts, overflow: this.overflow,
        silentFrames: this.silentFrames };
      const last = this.lastReport;
      if (!last || Object.keys(report).some((k) => report[k] !== last[k])) {
        this.port.postMessage(report);
        this.lastReport = report;
      }
    }
    return true;
  }
}
registerProcessor('tav-ring', TavRing);
