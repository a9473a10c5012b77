// bench/web_cpu.js: CPU used on the still title picture and while the sprite scene plays, in
// the page in headless chromium (every process of the browser) and in the native window (under
// Xvfb, sound to SDL's dummy device), both measured over the same seconds. Run by
// bench/web_cpu.sh.
//   node web_cpu.js SITE_DIR NATIVE_BIN_DIR DATA_DIR [SECONDS] [still|sprite|floor]
// With "still" or "sprite" only that part is measured; "sprite" starts both at 2:36, in the
// sprite scene (as a seek does, from power-on unseen), which takes a minute less. A whole
// run ("both") then measures the floor under the page in the same browser ("floor" alone
// measures only that): a page that does nothing, the same playing silence through an
// AudioWorklet as the page's sound does, the same worklet fed a tone by the page as often as
// the still picture wakes (what making sound on the main thread costs at the least), and the
// same drawing a changing square at every frame; and then the page against its floor: the
// still picture against the silence (target: within 1.5x; and against the fed worklet), the
// sprite scene against the square (target: within 1.3x).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '../tests/web/node_modules/puppeteer-core'));

const [site, bin, dataDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const seconds = Number(process.argv[5] || 20);
const part = process.argv[6] || 'both';
const spriteAtMs = 156000;
const tick = 100; // clock ticks a second in /proc/PID/stat (USER_HZ)

// CPU seconds used so far by pid and all its descendants: in all, by the kind of process
// (chromium's --type: renderer, gpu-process, utility for the audio service; the browser
// itself) and by the kind and the thread's name ("renderer/CrRendererMain").
function cpuOf(stat) {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / tick;
}

function treeCpu(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // the process has ended meanwhile
    }
  }
  const kinds = {}, threads = {};
  let total = 0;
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    todo.push(...(children.get(pid) || []));
    let kind = 'other', tasks = [];
    try {
      const type = /--type=([\w-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      kind = type ? type[1] : 'browser';
      const cpu = cpuOf(fs.readFileSync(`/proc/${pid}/stat`, 'utf8')); // ended threads too
      kinds[kind] = (kinds[kind] || 0) + cpu;
      total += cpu;
      tasks = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue; // ended meanwhile
    }
    for (const task of tasks) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
        const name = kind + '/' + stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        threads[name] = (threads[name] || 0) + cpuOf(stat);
      } catch {
        // the thread has ended meanwhile
      }
    }
  }
  return { total, kinds, threads };
}

// What this run started, ended however it ends.
const started = [];
function start(child) {
  started.push(child);
  return child;
}

function waitFor(check, what) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const look = () => {
      if (check()) resolve();
      else if (Date.now() - started > 300000) reject(new Error('no ' + what));
      else setTimeout(look, 50);
    };
    look();
  });
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-cpu-'));
  for (const name of fs.readdirSync(dataDir).filter((n) => n.endsWith('.tav'))) {
    fs.copyFileSync(path.join(dataDir, name), path.join(work, name));
  }
  fs.writeFileSync(path.join(work, 'SOUND.CFG'), Buffer.from([1, 0, 0x20, 2, 7, 1, 0x80, 0x3e]));

  const display = ':' + (500 + Math.floor(Math.random() * 400));
  const xvfb = start(spawn('Xvfb', [display, '-screen', '0', '1280x1024x24'], { stdio: 'ignore' }));
  const server = start(spawn(process.execPath, [path.join(__dirname, '../scripts/serve-web.js'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] }));
  const address = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(d.toString().trim())));
  await new Promise((r) => setTimeout(r, 1000));

  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args: ['--no-sandbox', '--disable-gpu', '--disable-audio-output', '--mute-audio'] });
  const page = await browser.newPage();
  const webScenes = new Set();
  page.on('console', (m) => { const s = /^scene (\d) /.exec(m.text()); if (s) webScenes.add(Number(s[1])); });
  await page.setViewport({ width: 960, height: 780 });
  await page.goto(address + (part === 'sprite' ? '#t=' + spriteAtMs / 1000 : ''));
  await page.waitForFunction(() => !document.getElementById('play').disabled);

  // The floor alone plays neither (the demo's page stays on its poster).
  const nativeScenes = new Set();
  const from = part === 'sprite' ? ['--start', String(spriteAtMs / 1000)] : [];
  const native = part === 'floor' ? null : start(spawn(path.join(bin, 'demo'), ['--trace', ...from], { cwd: work,
    env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy' }, stdio: ['ignore', 'ignore', 'pipe'] }));
  if (native) {
    native.stderr.on('data', (d) => { for (const s of d.toString().matchAll(/scene (\d) /g)) nativeScenes.add(Number(s[1])); });
    await page.click('#play');
  }
  const browserPid = browser.process().pid;

  // The same seconds in both: CPU per second of wall time, as a share of one core.
  async function measure(what, on = page, other = native) {
    const wakes = () => on.evaluate(() => (window.tavPage ? window.tavPage.wakes : 0));
    const before = { web: treeCpu(browserPid), native: other ? treeCpu(other.pid) : null,
      wakes: await wakes(), at: Date.now(), load: os.loadavg()[0] };
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const after = { web: treeCpu(browserPid), native: other ? treeCpu(other.pid) : null, wakes: await wakes() };
    const wall = (Date.now() - before.at) / 1000;
    const web = (after.web.total - before.web.total) / wall;
    const load = `(load average ${before.load.toFixed(1)} to ${os.loadavg()[0].toFixed(1)})`;
    const kinds = Object.keys(after.web.kinds).map((k) =>
      `${k} ${(100 * (after.web.kinds[k] - (before.web.kinds[k] || 0)) / wall).toFixed(1)}%`);
    if (other) {
      const nat = (after.native.total - before.native.total) / wall;
      console.log(`${what}, ${wall.toFixed(1)} s: browser ${(100 * web).toFixed(1)}% of one core, ` +
        `native window ${(100 * nat).toFixed(1)}%: ${(web / nat).toFixed(2)}x ${load}`);
    } else {
      console.log(`${what}, ${wall.toFixed(1)} s: browser ${(100 * web).toFixed(1)}% of one core ${load}`);
    }
    const busiest = Object.keys(after.web.threads)
      .map((t) => [t, (after.web.threads[t] - (before.web.threads[t] || 0)) / wall])
      .filter(([, share]) => share >= 0.002).sort((a, b) => b[1] - a[1])
      .map(([t, share]) => `${t} ${(100 * share).toFixed(1)}%`);
    console.log(`  browser by process: ${kinds.join(', ')}` + (other
      ? `; the program woke ${((after.wakes - before.wakes) / wall).toFixed(0)} times a second` : ''));
    console.log(`  busiest threads: ${busiest.join(', ')}`);
    return web;
  }
  const shares = {};

  // The title picture stands still for the first 30 seconds.
  if (part === 'both' || part === 'still') {
    await waitFor(() => webScenes.has(1) && nativeScenes.has(1), 'title picture');
    await new Promise((r) => setTimeout(r, 4000));
    shares.still = await measure('still picture (title)');
  }
  if (part === 'both' || part === 'sprite') {
    console.log('waiting for the sprite scene (about 154 s from the start)...');
    await waitFor(() => webScenes.has(5) && nativeScenes.has(5), 'sprite scene');
    await new Promise((r) => setTimeout(r, 2000));
    shares.sprite = await measure('sprite scene');
  }

  if (native) native.kill('SIGINT');

  // The floor under the page in this browser: a page that does nothing, then the same with
  // an audio context at the card's rate (the setup program's default, 16,000 Hz) and the
  // page's latency hint, its AudioWorklet playing silence.
  if (part === 'both' || part === 'floor') {
    const hint = await page.evaluate(() => window.tavPage.latencyHint);
    await page.close();
    const empty = await browser.newPage();
    await empty.setViewport({ width: 960, height: 780 });
    await empty.goto(address + 'nothing-here'); // the server's short answer: not found
    await new Promise((r) => setTimeout(r, 2000));
    await measure('floor: a page of one line of text', empty, null);
    await empty.mouse.click(10, 10); // lets the page start its sound
    const played = await empty.evaluate(async (latencyHint) => {
      const context = new AudioContext({ sampleRate: 16000, latencyHint });
      window.silenceContext = context;
      const code = "registerProcessor('silence', class extends AudioWorkletProcessor { " +
        'process() { return true; } });';
      await context.audioWorklet.addModule('data:text/javascript;base64,' + btoa(code));
      new AudioWorkletNode(context, 'silence', { numberOfInputs: 0, numberOfOutputs: 1,
        outputChannelCount: [1] }).connect(context.destination);
      await context.resume();
      await new Promise((r) => setTimeout(r, 500));
      return context.currentTime;
    }, hint);
    if (!(played > 0.2)) throw new Error(`the floor's sound does not play (${played} s in 0.5 s)`);
    await new Promise((r) => setTimeout(r, 1500));
    shares.silence = await measure(`floor: the same with a 16,000 Hz AudioWorklet playing silence ('${hint}')`, empty, null);
    // What the sprite scene adds at the least: a picture of the page's size (960 x 600 device
    // pixels on a 2D canvas, shown 960 x 720) in which a square as large as the sprite there
    // (27 x 27 of the PC's pixels, 81 x 81 on the canvas) changes at every frame of the browser's.
    await empty.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 960;
      canvas.height = 600;
      canvas.style.cssText = 'display: block; width: 960px; height: 720px';
      document.body.replaceChildren(canvas);
      const draw = canvas.getContext('2d', { alpha: false });
      let n = 0;
      const frame = () => {
        draw.fillStyle = n++ % 2 ? '#c84' : '#48c';
        draw.fillRect(440, 260, 81, 81);
        window.squareFrame = requestAnimationFrame(frame);
      };
      window.squareFrame = requestAnimationFrame(frame);
    });
    await new Promise((r) => setTimeout(r, 2000));
    shares.square = await measure('floor: the same with an 81 x 81 square of a 960 x 600 canvas changing every frame', empty, null);
    // What sound made on the page's main thread costs at the least: the page of one line
    // again, with the same worklet at the same rate in place of the silent one, now writing
    // what the page sends it into its output (a quiet tone: an output of silence costs the
    // browser's audio service less than one of sound), the page sending a chunk as often as
    // the demo's still picture wakes (every 140 ms, within the card's lead), converted from
    // 8-bit samples as the page converts the card's.
    await empty.evaluate(async (latencyHint) => {
      cancelAnimationFrame(window.squareFrame);
      document.body.replaceChildren();
      await window.silenceContext.close();
      const context = new AudioContext({ sampleRate: 16000, latencyHint });
      const code = "registerProcessor('fed', class extends AudioWorkletProcessor { " +
        'constructor() { super(); this.chunks = []; this.at = 0; ' +
        'this.port.onmessage = (e) => this.chunks.push(e.data); } ' +
        'process(inputs, outputs) { const out = outputs[0][0]; let i = 0; ' +
        'while (i < out.length && this.chunks.length) { const c = this.chunks[0]; ' +
        'while (i < out.length && this.at < c.length) out[i++] = c[this.at++]; ' +
        'if (this.at === c.length) { this.chunks.shift(); this.at = 0; } } ' +
        'if (i < out.length) out.fill(0, i); return true; } });';
      await context.audioWorklet.addModule('data:text/javascript;base64,' + btoa(code));
      const node = new AudioWorkletNode(context, 'fed', { numberOfInputs: 0, numberOfOutputs: 1,
        outputChannelCount: [1] });
      node.connect(context.destination);
      await context.resume();
      const card = new Uint8Array(16000);
      for (let i = 0; i < card.length; i++) card[i] = 128 + Math.round(8 * Math.sin(i / 10));
      let sent = 0;
      const start = context.currentTime;
      const feed = () => {
        const due = Math.floor((context.currentTime - start + 0.15) * 16000) - sent;
        if (due > 0) {
          const chunk = new Float32Array(due);
          for (let i = 0; i < due; i++) chunk[i] = (card[(sent + i) % card.length] - 128) / 128;
          node.port.postMessage(chunk, [chunk.buffer]);
          sent += due;
        }
        setTimeout(feed, 140);
      };
      feed();
    }, hint);
    await new Promise((r) => setTimeout(r, 2000));
    shares.fed = await measure('floor: the page of one line, its worklet fed a tone by the page every 140 ms', empty, null);
  }
  if (part === 'both') {
    console.log(`against the floor: the still picture ${(shares.still / shares.silence).toFixed(2)}x the silence ` +
      `(target 1.5x; ${(shares.still / shares.fed).toFixed(2)}x the fed worklet), ` +
      `the sprite scene ${(shares.sprite / shares.square).toFixed(2)}x the square (target 1.3x); ` +
      new Date().toISOString());
  }
  await browser.close();
  server.kill();
  xvfb.kill();
  fs.rmSync(work, { recursive: true, force: true });
}

main().catch((error) => {
  console.error(error);
  for (const child of started) child.kill();
  process.exit(1);
});
