// The page and the native window, side by side, each playing a whole run of the demo into a
// null sink of a real PulseAudio server, recorded from the sink's monitor with parec, and
// alongside them `dsmplay --wav` of the same card played by paplay into a third sink and
// recorded the same way: the measurement's own baseline, a client with a deep buffer that
// shows what the server, the null sink's timer and the recording lose on this machine as it
// is during the run. All three recordings are checked the same way against the render:
// dropouts of 3 ms or more, and the correlation where they are aligned; and the server keeps
// the native window's stream far enough ahead that SDL's thread may come a little late. In the
// page each scene cut shows within 20 ms of when its sound is heard: the sound the picture
// waited for, of where the song stood as the demo drew it (the native window's cuts are
// reported against the start of their sections, which the demo notices a little later): the
// moment each is heard is found in the recording
// (placed against the render), on the system's clock from when the recording's samples came,
// against the moment the page drew the cut's first picture, or the X server saw the window's
// (build/bin/window_cuts). Run by
// real_output.sh, which starts the sound server with the sinks tav_page, tav_window and
// tav_file:
//   node real_output.js SITE_DIR NATIVE_BIN_DIR DATA_DIR OUT_DIR
'use strict';
const assert = require('assert');
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { startServer } = require('./serve');
const { checkRecording, heardAt, playedAt } = require('./sound_check');

const [site, bin, dataDir, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const rate = 48000;
const runLimitMs = 480000; // a loaded machine makes the page slower than the song
const minCorrelation = 0.9;
const cutToleranceMs = 20;
// The position of the song's order list at which each scene starts.
const sceneStartOrder = { 2: 4, 3: 8, 4: 16, 5: 20, 6: 28 };
// The setup program's defaults: the Sound Blaster at 16,000 Hz.
const soundCfg = Buffer.from([1, 0, 0x20, 2, 7, 1, 0x80, 0x3e]);

// Records a sink's monitor into file. The recorder's arrivals are when each block came, on the
// system's clock (ms since 1970), with the frames recorded so far (what playedAt reads), and
// its firstSampleAt roughly when its first sample was played: of every block, the time it came
// less the time its samples so far take; the earliest is the nearest.
function record(sink, file) {
  const out = fs.createWriteStream(file);
  const parec = spawn('parec', ['-d', sink + '.monitor', '--format=s16le', '--rate=' + rate,
    '--channels=2', '--latency-msec=20'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let bytes = 0;
  parec.firstSampleAt = Infinity;
  parec.arrivals = [];
  parec.stdout.on('data', (chunk) => {
    const now = performance.timeOrigin + performance.now();
    bytes += chunk.length;
    parec.firstSampleAt = Math.min(parec.firstSampleAt, now - bytes / 4 / rate * 1000);
    parec.arrivals.push([now, bytes / 4]);
    out.write(chunk);
  });
  parec.written = new Promise((resolve) => out.on('finish', resolve));
  parec.stdout.on('end', () => out.end());
  return parec;
}

// When each order position is first reached, in ms from the song's start.
function musicCues() {
  const cues = new Map();
  for (const line of execFileSync(path.join(bin, 'dsmplay'), ['--timeline', path.join(dataDir, 'kiksa.tav')])
    .toString().trim().split('\n')) {
    const [ms, order] = line.split(' ').map(Number);
    if (!cues.has(order)) cues.set(order, ms);
  }
  return cues;
}

// How long after its sound each scene cut showed (ms; before it when negative), from cuts,
// { line: "scene N ...", at } for each cut shown: { scene, ms, correlation } for scenes 2 to 6.
// Its sound is the start of the music's section, or, when cuts have soundMs (the page's), the
// sound the picture waited for: where the song stood as the retrace before the picture came
// (on songMs's scale, which starts where the first scene's line came); then afterSectionMs
// tells how far into the section that was. The demo notices a new section a little after it
// began, in the cube scene up to one turn of its loop later, and shows it then. The moment a
// sound is heard is found in the recording, and when that sample was played from the blocks
// that came around it (the sink's clock drifts from the system's).
function cutsAgainstSound(cuts, recorder, recording, reference) {
  const { firstSampleAt } = recorder;
  const cues = musicCues();
  const songStart = cuts.length > 0 && cuts[0].songMs !== undefined ? cuts[0].songMs : 0;
  const scenes = cuts.map((c) => {
    const scene = Number(c.line.split(' ')[1]);
    const sectionMs = cues.get(sceneStartOrder[scene]);
    return { scene, at: c.at, sectionMs, soundMs: c.soundMs === undefined ? sectionMs : c.soundMs - songStart };
  }).filter((c) => sceneStartOrder[c.scene] !== undefined);
  const heard = heardAt(recording, reference, rate, scenes.map((c) => ({ ms: c.soundMs,
    expectedMs: c.at - firstSampleAt })));
  return scenes.map((c, i) => ({ scene: c.scene, ms: c.at - playedAt(recorder.arrivals, rate, heard[i].at),
    correlation: heard[i].correlation, afterSectionMs: c.soundMs - c.sectionMs }));
}

// What the server keeps queued for the native window's stream, in ms: the room SDL's thread
// has to come late in before the sink plays silence.
function windowQueuedMs() {
  const sinks = execFileSync('pactl', ['list', 'short', 'sinks']).toString().split('\n');
  const sink = sinks.map((l) => l.split('\t')).find((f) => f[1] === 'tav_window')[0];
  const inputs = execFileSync('pactl', ['list', 'sink-inputs']).toString().split(/\n(?=Sink Input #)/);
  const stream = inputs.find((b) => new RegExp('^\\s*Sink: ' + sink + '$', 'm').test(b));
  const latency = stream && /Buffer Latency: (\d+) usec/.exec(stream);
  return latency ? Number(latency[1]) / 1000 : -1;
}

// Watches the native demo's window from the X server: its cuts, { line, at } as the page's.
function watchCuts(pid, display) {
  const tool = path.join(bin, 'window_cuts');
  assert.ok(fs.existsSync(tool), `no ${tool}: the native build needs libxdamage-dev`);
  const watcher = spawn(tool, [String(pid)], { env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'pipe', 'inherit'] });
  watcher.cuts = [];
  let rest = '';
  watcher.stdout.on('data', (chunk) => {
    const lines = (rest + chunk.toString()).split('\n');
    rest = lines.pop();
    for (const line of lines) {
      const [, scene, at] = line.split(' ');
      watcher.cuts.push({ line: 'scene ' + scene, at: Number(at) });
    }
  });
  return watcher;
}

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    xvfb.stdout.once('data', (d) => resolve({ xvfb, display: ':' + d.toString().trim() }));
    xvfb.once('exit', (code) => reject(new Error('Xvfb ended with ' + code)));
  });
}

function ended(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) resolve(child.exitCode);
    else child.once('exit', (code, signal) => resolve(code === null ? signal : code));
  });
}

async function main() {
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  const work = path.join(outDir, 'native');
  fs.mkdirSync(work);
  for (const name of fs.readdirSync(dataDir).filter((n) => n.endsWith('.tav'))) {
    fs.copyFileSync(path.join(dataDir, name), path.join(work, name));
  }
  fs.writeFileSync(path.join(work, 'SOUND.CFG'), soundCfg);
  const reference = path.join(outDir, 'reference.wav');
  execFileSync(path.join(bin, 'dsmplay'), ['--quiet', '--config', path.join(work, 'SOUND.CFG'), '--wav',
    reference, path.join(dataDir, 'kiksa.tav')], { stdio: ['ignore', 'ignore', 'inherit'] });

  const { xvfb, display } = await startXvfb();
  const { server, address } = await startServer(site);
  const pageRecorder = record('tav_page', path.join(outDir, 'page.raw'));
  const windowRecorder = record('tav_window', path.join(outDir, 'window.raw'));
  const fileRecorder = record('tav_file', path.join(outDir, 'file.raw'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    env: { ...process.env, PULSE_SINK: 'tav_page' },
    ignoreDefaultArgs: ['--mute-audio'], // puppeteer's own default; the sound must be heard
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  let native = null, player = null, watcher = null;
  const report = {};
  try {
    const page = await browser.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    page.on('pageerror', (e) => lines.push('page error: ' + e.message));
    page.on('error', (e) => lines.push('page crashed: ' + e.message));
    page.on('close', () => lines.push('page closed'));
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(address);
    await page.waitForFunction(() => !document.getElementById('play').disabled, { timeout: 20000 });

    // Both start together; each plays the whole song once.
    native = spawn(path.join(bin, 'demo'), [], { cwd: work, stdio: ['ignore', 'ignore', 'inherit'],
      env: { ...process.env, DISPLAY: display, PULSE_SINK: 'tav_window', SDL_AUDIODRIVER: 'pulseaudio' } });
    watcher = watchCuts(native.pid, display);
    player = spawn('paplay', ['-d', 'tav_file', reference], { stdio: ['ignore', 'ignore', 'inherit'] });
    await page.click('#play');
    console.log('the page, the native window and paplay play the demo (about four minutes)...');
    // Asked from here every second: one wait in the page longer than the browser's protocol
    // allows a call would fail on its own.
    const clicked = Date.now();
    while (!(await page.evaluate(() => window.tavPage.ended.length > 0))) {
      if (Date.now() - clicked > runLimitMs) throw new Error('the page did not end its run: ' + lines.slice(-8).join(' | '));
      await new Promise((r) => setTimeout(r, 1000));
      if (report.windowQueuedMs === undefined && Date.now() - clicked > 10000) report.windowQueuedMs = windowQueuedMs();
    }
    const nativeStatus = await Promise.race([ended(native),
      new Promise((r) => setTimeout(() => r('still running'), 30000))]);
    const page_ = await page.evaluate(() => ({ ended: window.tavPage.ended[0], dropouts: window.tavPage.dropouts,
      cuts: window.tavPage.cutsShown,
      silentMs: window.tavPage.silentMs, longestWriteGapMs: window.tavPage.longestWriteGapMs,
      outputLatencyMs: window.tavPage.outputLatencyMs, pictureDelayMs: window.tavPage.meanPictureDelayMs,
      pictureLateMs: window.tavPage.meanPictureLateMs }));
    assert.deepStrictEqual(page_.ended, { program: 'demo', status: 0 }, lines.slice(-5).join(' | '));
    assert.strictEqual(nativeStatus, 0, 'the native demo ends with status 0');
    assert.strictEqual(await ended(player), 0, 'paplay ends with status 0');
    report.pageRingDropouts = page_.dropouts;
    report.pageSilentMs = page_.silentMs;
    report.pageOutputLatencyMs = page_.outputLatencyMs;
    report.pageMeanPictureDelayMs = page_.pictureDelayMs;
    report.pageMeanPictureLateMs = page_.pictureLateMs;
    report.pageLongestWriteGapMs = page_.longestWriteGapMs;
    report.pageCutsShown = page_.cuts;
    await new Promise((r) => setTimeout(r, 1000));
  } finally {
    pageRecorder.kill('SIGTERM');
    windowRecorder.kill('SIGTERM');
    fileRecorder.kill('SIGTERM');
    if (player && player.exitCode === null) player.kill('SIGTERM');
    if (native && native.exitCode === null) native.kill('SIGTERM');
    if (watcher && watcher.exitCode === null) watcher.kill('SIGTERM');
    await browser.close();
    server.kill();
    xvfb.kill();
  }
  await Promise.all([ended(pageRecorder), ended(windowRecorder), ended(fileRecorder)]);
  await Promise.all([pageRecorder.written, windowRecorder.written, fileRecorder.written]);
  const sides = ['page', 'window', 'file'];

  report.page = checkRecording(path.join(outDir, 'page.raw'), reference, rate);
  report.window = checkRecording(path.join(outDir, 'window.raw'), reference, rate);
  report.file = checkRecording(path.join(outDir, 'file.raw'), reference, rate);
  report.pageCuts = cutsAgainstSound(report.pageCutsShown, pageRecorder,
    path.join(outDir, 'page.raw'), reference);
  report.windowCutsShown = watcher.cuts;
  report.windowCuts = cutsAgainstSound(watcher.cuts, windowRecorder, path.join(outDir, 'window.raw'), reference);
  report.loadAverage = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  fs.writeFileSync(path.join(outDir, 'report.json'), JSON.stringify(report, null, 1) + '\n');
  for (const side of sides) {
    const r = report[side];
    console.log(`${side}: ${r.seconds.toFixed(1)} s of sound, ${r.dropouts} dropouts of 3 ms or more ` +
      `(${r.silenceMs.toFixed(0)} ms of silence in ${r.silentRuns} runs, the song has ${r.referenceSilentRuns}), ` +
      `correlation with dsmplay --wav ${r.correlation.toFixed(4)} (median of ${r.cleanStretches} ` +
      `stretches of 0.25 s without a dropout, lowest ${r.lowestCorrelation.toFixed(4)})`);
  }
  console.log(`the page's ring ran dry ${report.pageRingDropouts} times (${Math.round(report.pageSilentMs)} ms ` +
    `of silence in all, the output's own latency ${Math.round(report.pageOutputLatencyMs)} ms); ` +
    `the program's longest wait between two writes: ${Math.round(report.pageLongestWriteGapMs)} ms`);
  console.log(`the page's pictures waited ${Math.round(report.pageMeanPictureDelayMs)} ms on average for ` +
    `their sound to be heard (shown ${Math.round(report.pageMeanPictureLateMs)} ms after they were made)`);
  const signed = (ms) => `${ms >= 0 ? '+' : ''}${ms.toFixed(1)} ms`;
  const cutsSaid = (cuts, ms) => cuts.map((c) => `scene ${c.scene} ${signed(ms(c))}`).join(', ');
  console.log(`the page's scene cuts against the sound each waited for: ${cutsSaid(report.pageCuts, (c) => c.ms)}; ` +
    `against the start of their sections: ${cutsSaid(report.pageCuts, (c) => c.ms + c.afterSectionMs)}`);
  console.log(`the native window's, against the start of their sections: ${cutsSaid(report.windowCuts, (c) => c.ms)}`);
  console.log(`load average at the end: ${report.loadAverage}`);
  console.log(`the server kept ${report.windowQueuedMs} ms queued for the native window's stream`);
  // SDL alone asks for about one device buffer (6 ms at 16,000 Hz): a thread a few ms late
  // on a busy machine then left the sink without frames.
  assert.ok(report.windowQueuedMs >= 12, `the server keeps 12 ms or more for the native window: ${report.windowQueuedMs}`);
  // In the page every cut against the sound it waited for; against the start of their sections
  // (those the demo notices at once), and the native window's, they are reported: a cut after
  // a still picture, which the PC runs up to 140 ms ahead of, can still be put to the sound of
  // a turn before and show up to 50 ms early.
  assert.strictEqual(report.windowCuts.length, 5, `the native window shows the cuts to scenes 2 to 6: ${JSON.stringify(report.windowCuts)}`);
  assert.strictEqual(report.pageCuts.length, 5, `the page shows the cuts to scenes 2 to 6: ${JSON.stringify(report.pageCuts)}`);
  for (const cut of report.pageCuts) {
    assert.ok(cut.correlation >= minCorrelation, `the page, scene ${cut.scene}: its sound is found in the recording: ${JSON.stringify(cut)}`);
    assert.ok(Math.abs(cut.ms) <= cutToleranceMs,
      `the page, scene ${cut.scene}: the cut shows within ${cutToleranceMs} ms of its sound: ${cut.ms.toFixed(1)} ms`);
  }
  for (const side of sides) {
    assert.ok(report[side].seconds > 200, `${side}: the whole run is recorded`);
    assert.ok(report[side].cleanStretches >= 5 && report[side].correlation >= minCorrelation,
      `${side}: the recording matches the render: ${JSON.stringify(report[side])}`);
  }
  console.log(`dropouts: the page ${report.page.dropouts}, the native window ${report.window.dropouts}, ` +
    `paplay ${report.file.dropouts}; the page's first: ${JSON.stringify(report.page.firstRuns)}`);
  // The render through paplay comes through whole, or the run tells about the machine and not
  // about the outputs: then the counts are kept in the report and not compared. Otherwise the
  // page drops out no more than the native window in the same run (at a load average of 16 to
  // 20: 351 against 1324, 1148 against 3011), give or take what the same code varies from run
  // to run (the window alone, when it kept only 20 ms ahead of SDL's 8 ms buffers: 37 to 86
  // on a quiet machine; now 0), a quarter and ten.
  if (report.file.dropouts > 0) {
    console.log(`paplay's file lost ${report.file.dropouts} times: the machine is too busy to compare the outputs`);
  } else {
    const allowed = Math.ceil(report.window.dropouts * 1.25) + 10;
    assert.ok(report.page.dropouts <= allowed,
      `the page drops out no more than the native window: ${report.page.dropouts} against ${report.window.dropouts}`);
  }
  fs.rmSync(path.join(outDir, 'page.raw'));
  fs.rmSync(path.join(outDir, 'window.raw'));
  fs.rmSync(path.join(outDir, 'file.raw'));
}

main().then(() => console.log('real output test passed'), (error) => {
  console.error('real output test FAILED: ' + (error.stack || error));
  process.exit(1);
});
