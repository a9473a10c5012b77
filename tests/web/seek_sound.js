// The native window's sound when a run starts partway and when it seeks, on a real PulseAudio
// server: recorded from the sink's monitor, the sound of `demo --start 100` begins with the
// card's very frame for 100 s, and after Left (10 s back) nothing of the old place is heard
// once the new place is: its sound begins with the card's frame for where the picture went.
// The card runs at the sink's rate (a Sound Blaster 16 at 48,000 Hz), so the server converts
// its 8-bit frames to 16 bits exactly and nothing is resampled. Run by real_output.sh, whose
// server has the sink tav_window:
//   node seek_sound.js NATIVE_BIN_DIR DATA_DIR OUT_DIR
'use strict';
const assert = require('assert');
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const [bin, dataDir, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const rate = 48000;
const soundCfg = Buffer.from([4, 0, 0x20, 2, 5, 1, 0x80, 0xbb]); // Sound Blaster 16, 48,000 Hz

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function ended(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) resolve(child.exitCode);
    else child.once('exit', (code, signal) => resolve(code === null ? signal : code));
  });
}

// The card's frames as the server plays them: 16-bit stereo, from the render's 8-bit ones.
function referenceFrames(file) {
  const wav = fs.readFileSync(file);
  let at = 12;
  let bits = 0, channels = 0, data = null;
  while (at + 8 <= wav.length) {
    const id = wav.toString('latin1', at, at + 4), size = wav.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      channels = wav.readUInt16LE(at + 10);
      bits = wav.readUInt16LE(at + 22);
    } else if (id === 'data') {
      data = wav.subarray(at + 8, at + 8 + Math.min(size, wav.length - at - 8));
    }
    at += 8 + size + (size & 1);
  }
  assert.ok(bits === 8 && channels === 2 && data, `the render is 8-bit stereo (${bits}, ${channels})`);
  const out = Buffer.alloc(data.length * 2);
  for (let i = 0; i < data.length; i++) out.writeInt16LE((data[i] - 128) << 8, 2 * i);
  return out;
}

// Where frames (a probe of whole frames) stand in the reference, searched between the
// seconds from and to; -1 when they are not there.
function findIn(reference, probe, from, to) {
  const start = Math.max(0, Math.floor(from * rate)) * 4;
  const found = reference.subarray(start, Math.min(reference.length, Math.floor(to * rate) * 4)).indexOf(probe);
  return found < 0 || found % 4 !== 0 ? -1 : (start + found) / 4;
}

const isSilent = (bytes) => bytes.every((b) => b === 0);

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const work = path.join(outDir, 'seek');
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work);
  for (const name of fs.readdirSync(dataDir).filter((n) => n.endsWith('.tav'))) {
    fs.copyFileSync(path.join(dataDir, name), path.join(work, name));
  }
  fs.writeFileSync(path.join(work, 'SOUND.CFG'), soundCfg);
  execFileSync(path.join(bin, 'dsmplay'), ['--quiet', '--config', 'SOUND.CFG', '--seconds', '110',
    '--wav', 'reference.wav', 'kiksa.tav'], { cwd: work, stdio: ['ignore', 'ignore', 'inherit'] });
  const reference = referenceFrames(path.join(work, 'reference.wav'));

  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const display = ':' + (await new Promise((r) => xvfb.stdout.once('data', (d) => r(d.toString().trim()))));
  const recording = path.join(work, 'window.raw');
  const out = fs.openSync(recording, 'w');
  const parec = spawn('parec', ['-d', 'tav_window.monitor', '--format=s16le', '--rate=' + rate,
    '--channels=2', '--latency-msec=20'], { stdio: ['ignore', out, 'inherit'] });
  fs.closeSync(out);
  const env = { ...process.env, DISPLAY: display, PULSE_SINK: 'tav_window', SDL_AUDIODRIVER: 'pulseaudio' };
  const demo = spawn(path.join(bin, 'demo'), ['--start', '100'], { cwd: work, env,
    stdio: ['ignore', 'ignore', 'inherit'] });
  try {
    await sleep(3000);
    execFileSync('xdotool', ['search', '--name', '^demo - ', 'key', '--window', '%1', 'Left'], { env });
    await sleep(2500);
  } finally {
    demo.kill('SIGTERM');
    await ended(demo);
    await sleep(300);
    parec.kill('SIGTERM');
    xvfb.kill();
  }
  await ended(parec);

  const rec = fs.readFileSync(recording);
  const frames = Math.floor(rec.length / 4);
  const probe = 256; // frames: 5.3 ms
  const at = (f) => rec.subarray(f * 4, (f + probe) * 4);
  let first = 0;
  while (first < frames && isSilent(rec.subarray(first * 4, first * 4 + 4))) first++;
  assert.ok(first + probe < frames, 'the window played something');
  const start = findIn(reference, at(first), 99.9, 100.1);
  assert.ok(start >= 100 * rate && start < 100 * rate + rate / 100,
    `the sound of --start 100 begins with the card's frame for 100 s: the first sound is the card's frame ${start}`);

  // Each 5 ms of the recording from there: the old place (100 s on), the new (10 s before),
  // silence, or a stretch that a dropout cut. Once the new place is heard, the old never is.
  const heard = [];
  for (let f = first; f + probe < frames; f += probe) {
    const bytes = at(f);
    if (isSilent(bytes)) continue;
    if (findIn(reference, bytes, 99.9, 106) >= 0) heard.push({ f, place: 'old' });
    else if (findIn(reference, bytes, 88, 96) >= 0) heard.push({ f, place: 'new' });
  }
  const firstNew = heard.findIndex((h) => h.place === 'new');
  assert.ok(firstNew > 0, `the new place is heard after the old: ${heard.length} stretches placed`);
  const late = heard.slice(firstNew).filter((h) => h.place === 'old');
  assert.strictEqual(late.length, 0, `old sound after the new began, at ${late.map((h) => (h.f / rate).toFixed(3)).join(', ')} s`);
  // The silence of the catching up comes right before the new place: no old sound (frames
  // left in the device's buffer) plays after it. Later dropouts do not count, and a machine
  // that catches up in less than the gap's length leaves no pause to find.
  const gap = rate * 0.06;
  const lastGap = heard.slice(0, firstNew + 1)
    .reduce((last, h, i) => (i > 0 && h.f - heard[i - 1].f > gap ? i : last), -1);
  assert.ok(lastGap === firstNew || lastGap === -1, `old sound after the pause of the seek: ${heard
    .slice(lastGap, firstNew + 1).map((h) => h.place + ' ' + (h.f / rate).toFixed(3)).join(', ')}`);
  // Between them only the rest of the old place and silence: the new place's sound begins
  // with the card's frames, nothing else before it.
  const lastOld = heard[firstNew - 1].f;
  const offset = findIn(reference, at(lastOld), 99.9, 106) - lastOld;
  const frame = (f) => rec.readUInt32LE(f * 4);
  let f0 = lastOld;
  while (f0 < heard[firstNew].f && (frame(f0) === 0 || frame(f0) === reference.readUInt32LE((f0 + offset) * 4))) f0++;
  const target = findIn(reference, at(f0), 88, 96);
  assert.ok(target >= 0, `the new place's sound begins with the card's frames, at ${(f0 / rate).toFixed(3)} s`);
  console.log(`the window's sound: --start 100 begins at the card's frame ${start} (${(start / rate).toFixed(4)} s); ` +
    `after Left it goes on at ${(target / rate).toFixed(4)} s with nothing of the old place after it`);
  fs.rmSync(recording);
}

main().then(() => console.log('seek sound test passed'), (error) => {
  console.error('seek sound test FAILED: ' + (error.stack || error));
  process.exit(1);
});
