// The page around the programs: its three buttons, the canvas that shows the PC's display, the
// keys, the sound through Web Audio, and SOUND.CFG in the browser's storage. Every run of a
// program gets a fresh instance of the module (compiled once), as DOS loaded a program afresh.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const virtualTime = params.has('virtual'); // for tests: the virtual clock, fast and silent
  const dataFiles = ['kiksa.tav', 'leka.tav', 'galzarit.tav', 'bambrz.tav', 'city.tav', 'kakka.tav'];
  const storageFolder = '/tav';

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  // Opaque, as a screen is: the browser then need not blend the picture over the page.
  const draw = canvas.getContext('2d', { alpha: false });
  const buttons = ['start', 'setup'].map((id) => document.getElementById(id));
  const status = document.getElementById('status');

  // What tests and measurements read: set as the page goes.
  const state = { running: null, clickAt: 0, firstPictureAt: 0, ended: [], peak: 0, outputs: [],
    trace: [] };
  window.tavPage = state;

  function fetchBytes(name) {
    return fetch(name).then((r) => {
      if (!r.ok) throw new Error(name + ': ' + r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    });
  }
  // Everything is fetched and compiled while the page waits for its first click.
  const compiled = fetchBytes('tav.wasm').then((bytes) => WebAssembly.compile(bytes));
  const data = Promise.all(dataFiles.map((name) =>
    fetchBytes('data/' + name).then((bytes) => [name, new Uint8Array(bytes)])));
  Promise.all([compiled, data]).then(() => {
    buttons.forEach((b) => { b.disabled = false; });
    status.textContent = '';
  }, (error) => {
    status.textContent = 'Cannot load the demo: ' + error.message;
  });

  // ---- The display ----------------------------------------------------------------------

  const textColours = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa',
    '#aa5500', '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff',
    '#ffff55', '#ffffff'];
  // A picture is taken once per frame that the page shows: more would never be seen. The
  // next frame is asked for only when a picture came, so a still screen costs nothing.
  let pictureShown = false;
  function pictureTaken() {
    if (!pictureShown) requestAnimationFrame(() => { pictureShown = false; });
    pictureShown = true;
  }

  function showFrame(rgba) {
    pictureTaken();
    if (canvas.width !== 320) { canvas.width = 320; canvas.height = 200; }
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length); // no copy
    draw.putImageData(new ImageData(pixels, 320, 200), 0, 0);
    if (!state.firstPictureAt && rgba.some((v, i) => (i & 3) !== 3 && v !== 0)) {
      state.firstPictureAt = performance.now();
    }
  }

  const cellCache = new Map(); // 8 x 16 cells drawn once for each character and attribute

  // The line-drawing characters: the arms up, down, left and right, 1 single, 2 double.
  const lines = {};
  ('\u2500 0011 \u2502 1100 \u250c 0101 \u2510 0110 \u2514 1001 \u2518 1010 \u251c 1101 ' +
   '\u2524 1110 \u252c 0111 \u2534 1011 \u253c 1111 \u2550 0022 \u2551 2200 \u2552 0102 ' +
   '\u2553 0201 \u2554 0202 \u2555 0120 \u2556 0210 \u2557 0220 \u2558 1002 \u2559 2001 ' +
   '\u255a 2002 \u255b 1020 \u255c 2010 \u255d 2020 \u255e 1102 \u255f 2201 \u2560 2202 ' +
   '\u2561 1120 \u2562 2210 \u2563 2220 \u2564 0122 \u2565 0211 \u2566 0222 \u2567 1022 ' +
   '\u2568 2011 \u2569 2022 \u256a 1122 \u256b 2211 \u256c 2222').replace(/(\S) (\d{4})/g,
    (m, c, arms) => { lines[c.codePointAt(0)] = [...arms].map(Number); });

  // Draws the arms so that double lines meet as they do on the screen: each of a double
  // arm's two lines stops at the nearest line of the arm beside it.
  function drawLines(g, [up, down, left, right]) {
    const cx = 3, cy = 7, far = (arm) => (arm === 2 ? 1 : 0);
    const offsets = (arm) => (arm === 2 ? [-1, 1] : arm ? [0] : []);
    const h = (y, x0, x1) => g.fillRect(x0, y, x1 - x0 + 1, 1);
    const v = (x, y0, y1) => g.fillRect(x, y0, 1, y1 - y0 + 1);
    for (const s of offsets(right)) {
      const side = s < 0 ? up : down, other = s < 0 ? down : up;
      h(cy + s, !s ? cx : side ? cx + far(side) : other ? cx - far(other) : left ? 0 : cx - 1, 7);
    }
    for (const s of offsets(left)) {
      const side = s < 0 ? up : down, other = s < 0 ? down : up;
      h(cy + s, 0, !s ? cx : side ? cx - far(side) : other ? cx + far(other) : right ? 7 : cx + 1);
    }
    for (const s of offsets(up)) {
      const side = s < 0 ? left : right, other = s < 0 ? right : left;
      v(cx + s, 0, !s ? cy : side ? cy - far(side) : other ? cy + far(other) : down ? 15 : cy + 1);
    }
    for (const s of offsets(down)) {
      const side = s < 0 ? left : right, other = s < 0 ? right : left;
      v(cx + s, !s ? cy : side ? cy + far(side) : other ? cy - far(other) : up ? 0 : cy - 1, 15);
    }
  }

  // The shades and blocks: which pixels of a cell are lit.
  const blocks = {
    0x2591: (x, y) => x % 4 === (y % 2) * 2, 0x2592: (x, y) => (x + y) % 2 === 0,
    0x2593: (x, y) => x % 4 !== (y % 2) * 2, 0x2588: () => true, 0x2580: (x, y) => y < 8,
    0x2584: (x, y) => y >= 8, 0x258c: (x) => x < 4, 0x2590: (x) => x >= 4,
  };

  function cell(character, attribute) {
    const key = character * 256 + attribute;
    let c = cellCache.get(key);
    if (c) return c;
    c = document.createElement('canvas');
    c.width = 8;
    c.height = 16;
    const g = c.getContext('2d');
    g.fillStyle = textColours[(attribute >> 4) & 7];
    g.fillRect(0, 0, 8, 16);
    g.fillStyle = textColours[attribute & 15];
    if (lines[character]) {
      drawLines(g, lines[character]);
    } else if (blocks[character]) {
      for (let y = 0; y < 16; y++) {
        for (let x = 0; x < 8; x++) if (blocks[character](x, y)) g.fillRect(x, y, 1, 1);
      }
    } else if (character !== 0x20) {
      g.font = '32px "DejaVu Sans Mono", "Liberation Mono", monospace';
      const m = g.measureText('M');
      const height = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
      g.setTransform(8 / m.width, 0, 0, 16 / height, 0, 0);
      g.fillText(String.fromCodePoint(character), 0, m.fontBoundingBoxAscent);
    }
    cellCache.set(key, c);
    return c;
  }

  function showText(characters, attributes) {
    pictureTaken();
    if (canvas.width !== 640) { canvas.width = 640; canvas.height = 400; }
    for (let i = 0; i < 80 * 25; i++) {
      draw.drawImage(cell(characters[i], attributes[i]), (i % 80) * 8, Math.floor(i / 80) * 16);
    }
  }

  // ---- Keys -----------------------------------------------------------------------------

  const keyCodes = { ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
    Enter: 0x1C0D, Escape: 0x011B, Tab: 0x0F09, Backspace: 0x0E08 };
  const keys = [];

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
  }

  document.addEventListener('keydown', (e) => {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    if (state.running !== 'setup' || e.ctrlKey || e.altKey || e.metaKey) return;
    let code = keyCodes[e.key];
    if (code === undefined && e.key.length === 1 && e.key.charCodeAt(0) < 0x80) {
      code = 0x10000 + e.key.charCodeAt(0);
    }
    if (code === undefined) return;
    e.preventDefault();
    keys.push(code);
  });

  // ---- Sound ----------------------------------------------------------------------------

  let audio = null;

  // Browsers start sound only from a click: the context is made in the click's handler.
  function startAudio() {
    if (!audio) {
      const context = new AudioContext();
      const meter = context.createAnalyser();
      meter.fftSize = 2048;
      meter.connect(context.destination);
      audio = { context, meter, outputs: new Map(), next: 1, now: 0 };
      const samples = new Float32Array(meter.fftSize);
      setInterval(() => { // how loud the graph plays, for anyone who asks (tests do)
        meter.getFloatTimeDomainData(samples);
        state.peak = Math.max(state.peak, ...samples.map(Math.abs));
      }, 100);
    }
    return audio.context.resume();
  }

  // The audio clock where it is heard, read smoothly: the context's time moves in steps of a
  // render buffer (10 ms and more), its output time stamp is extrapolated between them.
  function audioNow() {
    const context = audio.context, stamp = context.getOutputTimestamp();
    let t = context.currentTime;
    if (stamp.performanceTime > 0) {
      t = Math.min(t, stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000);
    }
    audio.now = Math.max(audio.now, t);
    return audio.now;
  }

  function played(o) {
    return Math.max(0, Math.floor((audioNow() - o.start) * o.rate));
  }

  function audioOpen(rate, channels, bits) {
    if (!audio || audio.context.state !== 'running') return -1;
    const id = audio.next++;
    state.outputs.push({ rate, channels, bits });
    // Frames are scheduled this far behind their play position: ahead of the renderer by the
    // output's latency and 20 ms more, so a late turn of the program is not heard as a gap.
    const now = audioNow(), delay = Math.max(0, audio.context.currentTime - now) + 0.02;
    audio.outputs.set(id, { rate, channels, bits, start: now, delay, written: 0, late: 0,
      sources: new Set() });
    audio.last = id;
    return id;
  }

  function audioWrite(id, heap, at, count) {
    const o = audio.outputs.get(id);
    const now = played(o);
    // Frames that come after their time are heard at once; the gap was silence, as on a
    // card whose buffer ran dry. Frames far ahead are dropped, as by a full buffer.
    if (o.written < now) {
      o.late += now - o.written;
      o.written = now;
    }
    if (o.written - now > o.rate / 4) return;
    const buffer = audio.context.createBuffer(o.channels, count, o.rate);
    const bytes = o.bits / 8, frame = bytes * o.channels;
    const view = new DataView(heap.buffer, at, count * frame);
    for (let c = 0; c < o.channels; c++) {
      const out = buffer.getChannelData(c);
      for (let i = 0; i < count; i++) {
        const p = i * frame + c * bytes;
        out[i] = bytes === 1 ? (view.getUint8(p) - 128) / 128 : view.getInt16(p, true) / 32768;
      }
    }
    const source = audio.context.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.meter);
    source.onended = () => o.sources.delete(source);
    o.sources.add(source);
    source.start(o.start + o.delay + o.written / o.rate);
    o.written += count;
  }

  // Where the song stands at the card's play position, in ms: the frames played less those the
  // card made too late to be heard, after a stall of the page or of the machine (the song
  // skips them). The trace's times are on the page's clock; this is on the music's.
  function songMs() {
    const o = audio && audio.outputs.get(audio.last);
    return o ? (played(o) - o.late) * 1000 / o.rate : 0;
  }

  function audioClose(id) {
    const o = audio.outputs.get(id);
    o.sources.forEach((s) => s.stop());
    audio.outputs.delete(id);
  }

  // ---- Runs -----------------------------------------------------------------------------

  const page = {
    showFrame, showText, audioOpen, audioWrite, audioClose, wantsPicture: () => !pictureShown,
    audioPlayed: (id) => played(audio.outputs.get(id)),
    pollKey: () => (keys.length ? keys.shift() : -1),
  };

  // SOUND.CFG lives in the browser's storage: the current folder of every run is kept there.
  function mountStorage(instance, files) {
    const FS = instance.FS;
    FS.mkdir(storageFolder);
    FS.mount(FS.filesystems.IDBFS, {}, storageFolder);
    instance.addRunDependency('storage');
    FS.syncfs(true, (error) => {
      if (error) console.warn('The browser storage cannot be read: ' + error);
      FS.chdir(storageFolder);
      for (const [name, bytes] of files) FS.writeFile(name, bytes);
      instance.removeRunDependency('storage');
    });
  }

  function saveStorage(instance) {
    return new Promise((resolve) => instance.FS.syncfs(false, (error) => {
      if (error) console.warn('The browser storage cannot be written: ' + error);
      resolve();
    }));
  }

  async function run(program) {
    if (state.running) return;
    state.running = program;
    buttons.forEach((b) => { b.disabled = true; });
    status.textContent = '';
    try {
      if (program === 'demo') {
        state.clickAt = performance.now();
        state.firstPictureAt = 0;
        if (!virtualTime) await startAudio();
      }
      const [module, files] = await Promise.all([compiled, data]);
      let line = '';
      const config = {
        page,
        instantiateWasm: (imports, done) => {
          WebAssembly.instantiate(module, imports).then((instance) => done(instance));
          return {};
        },
        print: (text) => console.log(text),
        printErr: (text) => {
          if (/^(scene|end) /.test(text)) state.trace.push({ line: text, songMs: songMs() });
          console.log(text);
        },
        // The program's standard output, bytes of code page 437 (which the runtime hands over
        // signed): onto its text screen, and logged.
        stdout: (c) => {
          if (c === null) return;
          const b = c & 0xFF;
          config._WebConsoleByte(b);
          if (b === 10) {
            console.log(line);
            line = '';
          } else if (b !== 13) {
            line += String.fromCodePoint(config._WebCp437ToUnicode(b));
          }
        },
        preRun: [() => mountStorage(config, program === 'demo' ? files : [])],
      };
      const instance = await createTavPc(config);
      const exitStatus = await instance.ccall('WebRun', 'number', ['number', 'number'],
        [program === 'demo' ? 0 : 1, virtualTime ? 1 : 0], { async: true });
      if (line) console.log(line);
      if (program === 'setup') await saveStorage(instance);
      state.ended.push({ program, status: exitStatus });
      console.log(program + ' ended with status ' + exitStatus);
    } catch (error) {
      status.textContent = 'The ' + program + ' failed: ' + error.message;
      console.error(error);
    } finally {
      state.running = null;
      buttons.forEach((b) => { b.disabled = false; });
    }
  }

  document.getElementById('start').addEventListener('click', () => run('demo'));
  document.getElementById('setup').addEventListener('click', () => run('setup'));
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
})();
