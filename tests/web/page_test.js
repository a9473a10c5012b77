// The page tried in headless chromium, as a visitor would: start the demo and compare what it
// shows and when with the native build, listen to its sound, choose the Gravis Ultrasound in
// setup and see a reload use it. Run by run.sh, which gives the paths:
//   node page_test.js SITE_DIR NATIVE_BIN_DIR DATA_DIR OUT_DIR
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { readPng } = require('../../host/web/png');
const { startServer } = require('./serve');

const [site, bin, dataDir, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
// Chromium's sandbox cannot start as root.
const sandboxArgs = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const cueToleranceMs = 60;

// ---- The native reference ---------------------------------------------------------------

function nativeTitle() {
  const folder = path.join(outDir, 'native');
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder);
  for (const name of fs.readdirSync(dataDir).filter((n) => n.endsWith('.tav'))) {
    fs.copyFileSync(path.join(dataDir, name), path.join(folder, name));
  }
  // The setup program's defaults, as the page uses them when nothing was chosen.
  fs.writeFileSync(path.join(folder, 'SOUND.CFG'), Buffer.from([1, 0, 0x20, 2, 7, 1, 0x80, 0x3e]));
  execFileSync(path.join(bin, 'demo'), ['--headless', '--screenshot', '5:title.png'],
    { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  return readPng(path.join(folder, 'title.png'));
}

// What the native demo shows at a moment, with the card of nativeTitle.
function nativeShot(seconds) {
  const folder = path.join(outDir, 'native');
  const file = `at-${seconds}.png`;
  execFileSync(path.join(bin, 'demo'), ['--headless', '--seconds', String(seconds + 1),
    '--screenshot', `${seconds}:${file}`], { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  return readPng(path.join(folder, file));
}

// When each order position is first reached, in ms from the song's start.
function musicCues() {
  const lines = execFileSync(path.join(bin, 'dsmplay'), ['--timeline', path.join(dataDir, 'kiksa.tav')])
    .toString().trim().split('\n');
  const cues = new Map();
  for (const line of lines) {
    const [ms, order] = line.split(' ').map(Number);
    if (!cues.has(order)) cues.set(order, ms);
  }
  cues.set('end', Number(lines[lines.length - 1].split(' ')[0]));
  return cues;
}

// The position each scene waits for; its end is the next scene's cue.
const sceneStartOrder = { 2: 4, 3: 8, 4: 16, 5: 20, 6: 28 };

function checkScene(cues, line) {
  const [, scene, ms, position] = line.split(' ').map(Number);
  if (scene === 1) {
    assert.ok(ms <= cueToleranceMs, `scene 1 starts with the music: ${line}`);
    return;
  }
  const order = sceneStartOrder[scene];
  assert.strictEqual(position, order, `scene ${scene} starts at position ${order}: ${line}`);
  const off = ms - cues.get(order);
  assert.ok(Math.abs(off) <= cueToleranceMs,
    `scene ${scene} at ${ms} ms, ${off.toFixed(0)} ms from its cue at ${cues.get(order)} ms`);
}

// ---- The browser ------------------------------------------------------------------------

async function openPage(browser, url, viewport = { width: 960, height: 780 }) {
  const page = await browser.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('page error: ' + e.message));
  await page.setViewport(viewport);
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('play').disabled, { timeout: 20000 });
  return page;
}

function waitForLine(page, prefix, ms) {
  const started = Date.now();
  return new Promise((resolve, reject) => {
    const look = () => {
      const line = page.lines.find((l) => l.startsWith(prefix));
      if (line) resolve(line);
      else if (Date.now() - started > ms) reject(new Error(`no "${prefix}" within ${ms} ms; console: ${page.lines.join(' | ')}`));
      else setTimeout(look, 20);
    };
    look();
  });
}

// The size of the picture the page shows (before it is scaled to the screen), and how many of
// its pixels differ from rgb (compared in the page, so that the running program is not held
// up by a large transfer).
const canvasDiffers = (page, rgb) => page.evaluate((base64) => {
  const expected = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const c = window.tavPage.source;
  const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let differing = expected.length === c.width * c.height * 3 ? 0 : -1;
  for (let i = 0, j = 0; differing >= 0 && i < rgba.length; i += 4, j += 3) {
    if (rgba[i] !== expected[j] || rgba[i + 1] !== expected[j + 1] || rgba[i + 2] !== expected[j + 2]) {
      differing++;
    }
  }
  return { width: c.width, height: c.height, differing };
}, rgb.toString('base64'));

async function pressKeys(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await new Promise((r) => setTimeout(r, 60));
  }
}

// Puts a read-only SOUND.CFG into the page's storage as the runtime keeps it: one IndexedDB
// database per mounted folder, one record per file under its path.
function storeReadOnlySoundCfg() {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/tav', 21);
    open.onupgradeneeded = () => {
      const store = open.result.objectStoreNames.contains('FILE_DATA')
        ? open.transaction.objectStore('FILE_DATA') : open.result.createObjectStore('FILE_DATA');
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result, t = db.transaction('FILE_DATA', 'readwrite');
      const contents = new Uint8Array([1, 0, 0x20, 2, 7, 1, 0x80, 0x3e]);
      t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100444, contents }, '/tav/SOUND.CFG');
      t.oncomplete = () => { db.close(); resolve(); };
      t.onerror = () => reject(t.error);
    };
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// ---- The page's looks and controls --------------------------------------------------------

// The mean brightness of a box of a screenshot, 0 to 255.
function meanBrightness(png, box) {
  let sum = 0, n = 0;
  for (let y = Math.round(box.y); y < Math.round(box.y + box.height); y++) {
    for (let x = Math.round(box.x); x < Math.round(box.x + box.width); x++) {
      const i = (y * png.width + x) * 3;
      sum += (png.rgb[i] + png.rgb[i + 1] + png.rgb[i + 2]) / 3;
      n++;
    }
  }
  return n ? sum / n : 0;
}

const boxOf = (page, selector) => page.evaluate((s) => {
  const e = document.querySelector(s), r = e.getBoundingClientRect(), style = getComputedStyle(e);
  return { x: r.x, y: r.y, width: r.width, height: r.height, visible: style.display !== 'none' &&
    style.visibility !== 'hidden' && Number(style.opacity) > 0.5 && r.width > 0 && r.height > 0,
    inside: r.x >= 0 && r.y >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5 };
}, selector);

// The bar's controls at a width: each shows whole inside the picture, none covers another, the
// time is whole ("m:ss / m:ss") and the seek bar is wide enough to aim with.
async function checkBar(page, name) {
  const ids = ['pause', 'stop', 'seek', 'time', 'mute', 'volume', 'fullscreen'];
  const boxes = await page.evaluate((ids) => {
    const frame = document.getElementById('frame').getBoundingClientRect();
    return ids.map((id) => {
      const e = document.getElementById(id), r = e.getBoundingClientRect();
      return { id, x: r.x, y: r.y, width: r.width, height: r.height, text: e.textContent,
        whole: e.scrollWidth <= e.clientWidth + 1 || e.tagName === 'INPUT',
        inside: r.x >= frame.x - 0.5 && r.y >= frame.y - 0.5 && r.right <= frame.right + 0.5 &&
          r.bottom <= frame.bottom + 0.5 };
    });
  }, ids);
  for (const box of boxes) {
    assert.ok(box.width > 0 && box.height > 0 && box.inside && box.whole,
      `${name}: #${box.id} shows whole inside the picture: ${JSON.stringify(box)}`);
  }
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const a = boxes[i], b = boxes[j];
      const across = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
      const down = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
      assert.ok(across <= 0.5 || down <= 0.5,
        `${name}: #${a.id} and #${b.id} overlap: ${JSON.stringify(a)} ${JSON.stringify(b)}`);
    }
  }
  const time = boxes.find((b) => b.id === 'time'), seek = boxes.find((b) => b.id === 'seek');
  assert.match(time.text, /^\d+:\d\d \/ \d+:\d\d$/, `${name}: the time`);
  assert.ok(seek.width >= 120, `${name}: the seek bar is ${seek.width.toFixed(0)} px wide`);
}

// How far things moved as the page loaded: the sum of its layout shifts.
const layoutShift = (page) => page.evaluate(() => new Promise((resolve) => {
  let sum = 0;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (!e.hadRecentInput) sum += e.value;
  }).observe({ type: 'layout-shift', buffered: true });
  setTimeout(() => resolve(sum), 300);
}));

// The poster at each size: the title picture, dimmed but not black, the play control and the
// line on what this is inside the screen, and nothing moved as the page loaded; once playing,
// the control bar on a move of the mouse (a touch on a phone), its controls whole and apart; on
// a touch screen, the setup program's keys, and its text big enough to read (8 CSS px a
// character) or a word to turn the phone.
async function checkLayouts(browser, address) {
  const sizes = [
    { name: 'desktop', width: 1280, height: 800 },
    { name: 'fullscreen', width: 1920, height: 1080, fullscreen: true },
    { name: 'portrait', width: 390, height: 844, touch: true },
    { name: 'landscape', width: 844, height: 390, touch: true },
    { name: 'portrait-320', width: 320, height: 568, touch: true },
    { name: 'portrait-280', width: 280, height: 653, touch: true },
  ];
  for (const size of sizes) {
    const page = await openPage(browser, address, { width: size.width, height: size.height,
      isMobile: !!size.touch, hasTouch: !!size.touch });
    const shift = await layoutShift(page);
    assert.ok(shift < 0.001, `${size.name}: the page moved by ${shift} as it loaded`);
    if (size.fullscreen) {
      await page.evaluate(() => document.documentElement.requestFullscreen());
      await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    }
    await page.waitForFunction(() => document.getElementById('frame').classList.contains('poster'));
    await new Promise((r) => setTimeout(r, 300));
    const file = path.join(outDir, `poster-${size.name}.png`);
    await page.screenshot({ path: file });
    const png = readPng(file);
    const frameBox = await boxOf(page, '#frame');
    assert.ok(frameBox.inside && Math.abs(frameBox.width * 3 - frameBox.height * 4) <= 4,
      `${size.name}: the 4:3 screen fits: ${JSON.stringify(frameBox)}`);
    assert.ok(Math.max(frameBox.width / size.width, frameBox.height / size.height) > 0.75,
      `${size.name}: the screen fills most of the page: ${JSON.stringify(frameBox)}`);
    const brightness = meanBrightness(png, frameBox);
    assert.ok(brightness > 8, `${size.name}: the poster shows the title picture (mean ${brightness.toFixed(1)})`);
    for (const control of ['#play', '#about', '#setup']) {
      const box = await boxOf(page, control);
      assert.ok(box.visible && box.inside, `${size.name}: ${control} shows: ${JSON.stringify(box)}`);
    }

    if (size.touch) {
      await page.tap('#setup');
      await page.waitForFunction(() => window.tavPage.source.width === 640, { timeout: 10000 });
      const keys = await boxOf(page, '#keys');
      assert.ok(keys.visible && keys.inside, `${size.name}: the setup keys show: ${JSON.stringify(keys)}`);
      const screenBox = await boxOf(page, '#screen'), turn = await boxOf(page, '#turn');
      const perCharacter = screenBox.width / 80;
      if (size.height > size.width) {
        assert.ok(perCharacter >= 8 || (turn.visible && turn.inside),
          `${size.name}: setup at ${perCharacter.toFixed(1)} px a character, and no word to turn the phone`);
      } else {
        assert.ok(!turn.visible, `${size.name}: held sideways, no word to turn the phone`);
      }
      await page.screenshot({ path: path.join(outDir, `setup-${size.name}.png`) });
      await page.tap('#keys [data-key="Escape"]'); // the setup program's own Esc ends it
      await page.waitForFunction(() => window.tavPage.ended.length === 1, { timeout: 10000 });
      await page.waitForFunction(() => !window.tavPage.running);
      assert.ok(!(await boxOf(page, '#turn')).visible, `${size.name}: no word to turn the phone after setup`);
    }
    if (size.touch) await page.tap('#play');
    else await page.click('#play');
    await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
    if (size.touch) await page.touchscreen.tap(size.width / 2, frameBox.y + 10);
    else await page.mouse.move(size.width / 2, size.height / 2);
    await new Promise((r) => setTimeout(r, 400));
    const bar = await boxOf(page, '#bar');
    assert.ok(bar.visible && bar.inside, `${size.name}: the control bar shows: ${JSON.stringify(bar)}`);
    for (const control of ['#pause', '#stop', '#mute', '#volume', '#fullscreen']) {
      const box = await boxOf(page, control);
      assert.ok(box.visible && box.inside, `${size.name}: ${control} shows in the bar: ${JSON.stringify(box)}`);
    }
    await page.screenshot({ path: path.join(outDir, `playing-${size.name}.png`) });
    await checkBar(page, size.name);
    await page.close();
  }
  console.log('layouts: poster, controls and setup keys at 1280x800, 1920x1080 full screen, 390x844, ' +
    '844x390, 320x568 and 280x653; nothing moves as the page loads; the bar\'s controls whole and apart');
}

// Keys in a run: Space starts, P pauses picture and sound together and resumes, M mutes, Esc
// stops and brings the poster back.
async function checkKeys(browser, address) {
  const page = await openPage(browser, address);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.tavPage.firstPictureAt > 0 && window.tavPage.trace.length > 0, { timeout: 10000 });
  await page.keyboard.press('KeyM');
  assert.strictEqual(await page.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed')), 'true');
  await page.keyboard.press('KeyM');
  await page.keyboard.press('KeyP');
  await new Promise((r) => setTimeout(r, 500)); // the pause takes hold at the next retrace
  const songBefore = await page.evaluate(() => window.tavPage.songMs());
  await new Promise((r) => setTimeout(r, 1500));
  const still = await page.evaluate(() => window.tavPage.songMs());
  assert.ok(still - songBefore < 100, `paused, the song stands: ${songBefore} then ${still} ms`);
  await page.keyboard.press('KeyP');
  await new Promise((r) => setTimeout(r, 1500));
  const after = await page.evaluate(() => window.tavPage.songMs());
  assert.ok(after - still > 500, `resumed, the song goes on: ${still} then ${after} ms`);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.tavPage.ended.length === 1, { timeout: 10000 });
  const look = await page.evaluate(() => ({ ended: window.tavPage.ended[0],
    poster: document.getElementById('frame').className, size: window.tavPage.source.width }));
  assert.deepStrictEqual(look, { ended: { program: 'demo', status: 0 }, poster: 'poster', size: 320 });
  await page.close();
  console.log('keys: Space starts, M mutes, P pauses and resumes the song, Esc stops back to the poster');
}

// What axe-core finds on the page as it stands: the critical, serious and moderate findings.
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
async function axeFindings(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.filter((v) => ['critical', 'serious', 'moderate'].includes(v.impact))
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

// The contrast of a CSS colour ("rgb(r, g, b)") against black, as WCAG counts it.
function contrastOnBlack(colour) {
  const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05) / 0.05;
}

const focused = (page) => page.evaluate(() => {
  const e = document.activeElement, style = getComputedStyle(e);
  return { id: e.id || e.tagName, label: e.getAttribute('aria-label'), outline: style.outlineStyle,
    width: parseFloat(style.outlineWidth), colour: style.outlineColor };
});

// The page by keyboard and for a screen reader: Tab on the poster reaches its buttons and none
// of the hidden bar's, with a ring that shows; while playing, Tab shows the bar and keeps it
// shown; the pause button says what it does; the arrows on the volume slider change the volume
// and do not seek; after a click on Stop, Space starts again; Enter and Space follow a link's
// #t=; setup's text screen is in the page as text, its highlighted item told, following the
// screen; axe-core finds nothing critical, serious or moderate on the poster, playing, in setup.
async function checkAccess(browser, address) {
  const page = await openPage(browser, address);
  const barIds = ['pause', 'stop', 'seek', 'mute', 'volume', 'fullscreen'];
  const order = [];
  for (let i = 0; i < 4; i++) {
    await page.keyboard.press('Tab');
    order.push(await focused(page));
  }
  assert.deepStrictEqual(order.slice(0, 2).map((f) => f.id), ['play', 'setup'], JSON.stringify(order));
  assert.ok(!order.some((f) => barIds.includes(f.id)), 'on the poster Tab reaches no control of the hidden bar: ' +
    order.map((f) => f.id));
  for (const f of order.slice(0, 2)) {
    assert.ok(f.outline !== 'none' && f.width >= 2 && contrastOnBlack(f.colour) >= 3,
      `a focus ring that shows: ${JSON.stringify(f)}`);
  }
  assert.deepStrictEqual(await axeFindings(page), [], 'axe on the poster');

  await page.click('#play');
  await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
  await page.waitForFunction(() => document.getElementById('frame').classList.contains('quiet'), { timeout: 10000 });
  await page.keyboard.press('Tab');
  const onBar = await focused(page);
  assert.ok(barIds.includes(onBar.id), `while playing, Tab reaches the bar: ${onBar.id}`);
  await new Promise((r) => setTimeout(r, 3000)); // longer than the bar shows after a move
  const barLook = await boxOf(page, '#bar');
  assert.ok(barLook.visible, 'the bar shows while a control of it has the focus');
  assert.ok(onBar.width >= 2 && contrastOnBlack(onBar.colour) >= 3, `the ring on the bar: ${JSON.stringify(onBar)}`);
  const pauseName = () => page.evaluate(() => document.getElementById('pause').getAttribute('aria-label'));
  assert.strictEqual(await pauseName(), 'Pause');
  await page.keyboard.press('KeyP');
  assert.strictEqual(await pauseName(), 'Play', 'paused, the button is named for what it does');
  await page.keyboard.press('KeyP');
  assert.strictEqual(await pauseName(), 'Pause');
  // Clicked with the mouse (here mute, twice), a control of the bar lets the bar hide again.
  await page.click('#mute');
  await page.click('#mute');
  await page.waitForFunction(() => document.getElementById('frame').classList.contains('quiet'), { timeout: 6000 });
  await new Promise((r) => setTimeout(r, 500));
  const before = await page.evaluate(() => window.tavPage.atMs);
  await page.focus('#volume');
  await pressKeys(page, ['ArrowLeft', 'ArrowLeft']);
  const slider = await page.evaluate(() => ({ volume: document.getElementById('volume').value,
    seekAt: window.tavPage.seekAt, atMs: window.tavPage.atMs }));
  assert.ok(slider.volume === '0.9' && slider.seekAt === 0 && slider.atMs >= before,
    `Left on the volume slider turns the sound down and does not seek: ${JSON.stringify(slider)} from ${before} ms`);
  assert.deepStrictEqual(await axeFindings(page), [], 'axe while playing');

  await page.click('#stop');
  await page.waitForFunction(() => window.tavPage.ended.length === 1 && !window.tavPage.running, { timeout: 10000 });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.tavPage.running === 'demo', { timeout: 5000 });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.tavPage.ended.length === 2 && !window.tavPage.running, { timeout: 10000 });
  for (const [key, seconds] of [['Enter', 135], ['Space', 150]]) {
    await page.evaluate((t) => { location.hash = '#t=' + t; }, seconds);
    await page.keyboard.press(key);
    await page.waitForFunction((t) => window.tavPage.atMs > t * 1000 + 500, { timeout: 20000 }, seconds);
    assert.ok(await page.evaluate((t) => window.tavPage.atMs < t * 1000 + 10000, seconds), `${key} plays from #t=${seconds}`);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !window.tavPage.running, { timeout: 10000 });
  }

  await page.click('#setup');
  await page.waitForFunction(() => window.tavPage.source.width === 640, { timeout: 10000 });
  const text = () => page.evaluate(() => ({ label: document.getElementById('screen').getAttribute('aria-label'),
    rows: [...document.getElementById('screen-text').children].map((e) => e.textContent) }));
  await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('PääValiko'), { timeout: 5000 });
  const menu = await text();
  assert.ok(/text screen/.test(menu.label) && menu.rows.includes('selected: Valihe ÄäniKortsu') &&
    menu.rows.includes('Seivaa&Poistu'), `setup's main menu as text: ${JSON.stringify(menu)}`);
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => [...document.getElementById('screen-text').children]
    .some((e) => e.textContent === 'selected: Seivaa&Poistu'), { timeout: 5000 });
  assert.deepStrictEqual(await axeFindings(page), [], 'axe in setup');
  await page.close();
  console.log('access: Tab on the poster and while playing, the focus ring, Pause/Play, the volume slider, ' +
    'Space after Stop, Enter and Space from #t=, setup as text; axe clean on the poster, playing and in setup');
}

// Links: a #t= that is past the end or not a time says so and starts at 0; the touch play
// follows #t=; a #t= given while playing seeks there, and the address then follows the run.
async function checkLinks(browser, address) {
  for (const hash of ['#t=300', '#t=abc', '#t=-5', '#t=135.5.5']) {
    const page = await openPage(browser, address + hash);
    await page.click('#play');
    await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
    const look = await page.evaluate(() => ({ status: document.getElementById('status').textContent,
      atMs: window.tavPage.atMs }));
    assert.ok(/past the end|not a number of seconds/.test(look.status) && look.status.includes('0:00') && look.atMs < 10000,
      `${hash}: ${JSON.stringify(look)}`);
    await page.close();
  }
  let page = await openPage(browser, address + '#t=135', { width: 844, height: 390, isMobile: true, hasTouch: true });
  await page.tap('#play');
  await page.waitForFunction(() => window.tavPage.atMs > 135500, { timeout: 20000 });
  await page.close();

  page = await openPage(browser, address);
  await page.click('#play');
  await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
  await page.evaluate(() => { location.hash = '#t=100'; });
  await page.waitForFunction(() => window.tavPage.atMs > 100000, { timeout: 20000 });
  const after = await page.evaluate(() => ({ atMs: window.tavPage.atMs, hash: location.hash }));
  assert.ok(after.atMs < 110000 && after.hash === '', `a #t= while playing seeks there: ${JSON.stringify(after)}`);
  await page.evaluate(() => { location.hash = '#t=1:40'; });
  await page.waitForFunction(() => /not a number of seconds/.test(document.getElementById('status').textContent),
    { timeout: 5000 });
  assert.ok(await page.evaluate(() => window.tavPage.atMs > 100000 && location.hash === ''), 'a bad #t= leaves the run where it is');
  await page.close();
  console.log('links: #t= past the end or malformed says so and starts at 0; the touch play follows #t=; ' +
    'a #t= while playing seeks');
}

// A tab the browser freezes (as it does with tabs in the background) holds its sound too: after
// 20 s frozen the PC's time goes on from where the song was heard, so the scene that follows
// is traced at its time in the song, the bar shows the time heard, and a paused link (#t=)
// names it.
async function checkFreeze(browser, address, cues) {
  const page = await openPage(browser, address);
  await page.click('#play');
  await waitForLine(page, 'scene 1 ', 10000);
  await new Promise((r) => setTimeout(r, 2000));
  const session = await page.createCDPSession();
  await session.send('Page.setWebLifecycleState', { state: 'frozen' });
  await new Promise((r) => setTimeout(r, 20000));
  await session.send('Page.setWebLifecycleState', { state: 'active' });
  const line = await waitForLine(page, 'scene 2 ', cues.get(4) + 10000);
  const traced = await page.evaluate(() => window.tavPage.trace.find((t) => t.line.startsWith('scene 2 ')));
  const pcMs = Number(traced.line.split(' ')[2]);
  assert.ok(Math.abs(pcMs - traced.songMs) < 1000,
    `after a freeze, scene 2 is traced at ${pcMs} ms of the PC's time, the song at ${traced.songMs.toFixed(0)} ms: ${line}`);
  const bar = await page.evaluate(() => ({ atMs: window.tavPage.atMs, songMs: window.tavPage.songMs() }));
  assert.ok(Math.abs(bar.atMs - bar.songMs) < 1000, `the bar follows the song: ${JSON.stringify(bar)}`);
  await page.keyboard.press('KeyP');
  await page.waitForFunction(() => /^#t=\d/.test(location.hash), { timeout: 5000 });
  const link = await page.evaluate(() => ({ hash: location.hash, songMs: window.tavPage.songMs() }));
  assert.ok(Math.abs(Number(link.hash.slice(3)) * 1000 - link.songMs) < 1000, `the link names the time heard: ${JSON.stringify(link)}`);
  await page.close();
  console.log(`frozen 20 s: scene 2 traced at ${pcMs} ms with the song at ${traced.songMs.toFixed(0)} ms; ` +
    `the bar and the link follow the song`);
}

// Moving through the run: a link with #t=SECONDS opens there after the click and shows what
// the native demo shows then; paused, the address follows the position and the full stop
// steps a retrace; Page Down goes to the next scene and stays paused, Home to the start. The
// time from a seek's key to its picture is measured (aim: 500 ms).
async function checkSeeks(browser, address, title, report) {
  const bamboo = nativeShot(135);
  const page = await openPage(browser, address + '#t=135');
  await page.click('#play');
  // The run goes there from power-on in virtual time and shows nothing on the way; a pause
  // asked on the way takes hold on the first retrace shown, so the picture is the one at 135 s.
  await page.waitForFunction(() => window.tavPage.running === 'demo', { timeout: 15000 });
  await page.keyboard.press('KeyP');
  await page.waitForFunction(() => window.tavPage.firstPictureAt > 0 && /^#t=\d/.test(location.hash),
    { timeout: 30000 });
  const shown = await canvasDiffers(page, bamboo.rgb);
  assert.strictEqual(shown.differing, 0, 'opened at #t=135, the page shows the native picture at 135 s');
  const hashAt = () => page.evaluate(() => Number(location.hash.slice(3)));
  const paused = await hashAt();
  assert.ok(paused >= 135 && paused < 140, `paused, the address holds the position: ${paused}`);
  await page.keyboard.press('Period');
  await page.waitForFunction((t) => Number(location.hash.slice(3)) > t, { timeout: 10000 }, paused);
  const stepped = await hashAt();
  assert.ok(Math.abs(stepped - paused - 1 / 70) < 0.002, `the full stop steps a retrace: ${paused} to ${stepped}`);

  const sceneFive = await page.evaluate(() => {
    const line = window.tavPage.trace.map((t) => t.line).find((l) => l.startsWith('scene 5 '));
    return line ? Number(line.split(' ')[2]) : 0;
  });
  const seeks = [];
  for (let i = 0; i < 3; i++) {
    for (const key of ['PageDown', 'PageUp']) {
      await page.keyboard.press(key);
      await page.waitForFunction(() => window.tavPage.seekShownAt > 0, { timeout: 15000 });
      seeks.push(await page.evaluate(() => window.tavPage.seekShownAt - window.tavPage.seekAt));
      const at = await page.evaluate(() => window.tavPage.atMs);
      if (key === 'PageDown') {
        assert.ok(sceneFive === 0 || (at >= sceneFive && at < sceneFive + 15),
          `Page Down lands on the first retrace of scene 5 (${sceneFive} ms): ${at}`);
      } else {
        assert.ok(at > 122000 && at < 123500, `Page Up lands on the first retrace of scene 4: ${at}`);
      }
      assert.ok(/^#t=\d/.test(await page.evaluate(() => location.hash)), 'still paused after a seek');
    }
  }
  report.seekMs = median(seeks);
  console.log(`seeks in the page, key to new picture: median ${median(seeks).toFixed(0)} ms of ` +
    seeks.map((t) => t.toFixed(0)).join(', '));

  await page.keyboard.press('KeyP');
  await page.waitForFunction(() => location.hash === '', { timeout: 5000 });
  await page.keyboard.press('Home');
  await page.waitForFunction(() => window.tavPage.seekShownAt > 0 && window.tavPage.atMs < 5000, { timeout: 15000 });
  await page.keyboard.press('KeyP');
  await new Promise((r) => setTimeout(r, 300));
  const start = await canvasDiffers(page, title.rgb);
  assert.strictEqual(start.differing, 0, 'Home: the title picture again');
  // The seek bar, let go at 40 s: there, still paused.
  const galaxy = nativeShot(40);
  await page.evaluate(() => {
    const bar = document.getElementById('seek');
    bar.value = '40';
    bar.dispatchEvent(new Event('change'));
  });
  await page.waitForFunction(() => window.tavPage.seekShownAt > 0 && window.tavPage.atMs >= 40000,
    { timeout: 15000 });
  assert.ok(await page.evaluate(() => window.tavPage.atMs < 40020), 'the bar lands on 40 s');
  assert.strictEqual((await canvasDiffers(page, galaxy.rgb)).differing, 0, 'the bar: the native picture at 40 s');
  await page.close();
  console.log('seeks: #t= opens there, the address follows a pause, the full stop steps, Page Down/Up, Home, the bar');
}

// Keys pressed in the same millisecond all count: three Page Down at once, paused in scene 1,
// go to scene 4.
async function checkKeysAtOnce(browser, address) {
  const page = await openPage(browser, address);
  await page.click('#play');
  await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
  await page.keyboard.press('KeyP');
  await page.waitForFunction(() => /^#t=\d/.test(location.hash), { timeout: 5000 });
  await page.evaluate(() => {
    for (let i = 0; i < 3; i++) document.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' }));
  });
  await page.waitForFunction(() => window.tavPage.seekShownAt > 0, { timeout: 15000 });
  const at = await page.evaluate(() => window.tavPage.atMs);
  assert.ok(at > 122000 && at < 123500, `three Page Down at once land on the first retrace of scene 4: ${at}`);
  await page.close();
  console.log('keys: three Page Down in the same millisecond go three scenes on');
}

// Sharp scaling: one white row in every four, on black. Each white row's height on the
// screen (the sum of its share of every device row it lights) must be the same for all rows
// within half a device row; the old nearest-pixel look gives rows a whole device row apart.
async function rowHeights(browser, address, query, loseContext) {
  const page = await openPage(browser, address + query, { width: 1280, height: 800 });
  if (loseContext) {
    // A context comes back only to a page that asked for it when it was lost.
    await page.evaluate(() => new Promise((resolve) => {
      const screen = document.getElementById('screen');
      const lose = screen.getContext('webgl2').getExtension('WEBGL_lose_context');
      screen.addEventListener('webglcontextrestored', resolve, { once: true });
      screen.addEventListener('webglcontextlost', () => setTimeout(() => lose.restoreContext(), 100), { once: true });
      lose.loseContext();
      setTimeout(resolve, 3000);
    }));
  }
  const renderer = await page.evaluate(() => {
    const pixels = new Uint8Array(320 * 200), palette = new Uint8Array(768);
    for (let y = 0; y < 200; y += 4) pixels.fill(1, y * 320, (y + 1) * 320);
    palette.fill(255, 3, 6); // colour 1 white, the rest black
    document.getElementById('frame').classList.remove('poster');
    document.getElementById('bar').style.display = 'none';
    window.tavPage.showFrame(pixels, palette);
    return window.tavPage.renderer;
  });
  await new Promise((r) => setTimeout(r, 300));
  const box = await boxOf(page, '#screen');
  const file = path.join(outDir, `rows${query ? '-' + query.slice(1).replace(/\W/g, '-') : ''}.png`);
  await page.screenshot({ path: file });
  await page.close();
  const png = readPng(file);
  const x = Math.round(box.x + box.width / 2);
  const heights = [];
  let height = 0;
  for (let y = Math.floor(box.y); y <= Math.ceil(box.y + box.height) && y < png.height; y++) {
    const lit = png.rgb[(y * png.width + x) * 3] / 255;
    if (lit > 0.02) {
      height += lit;
    } else if (height > 0) {
      heights.push(height);
      height = 0;
    }
  }
  if (height > 0) heights.push(height);
  assert.strictEqual(heights.length, 50, `50 white rows on the screen: ${heights.length}`);
  const inner = heights.slice(1, -1); // the edges may be cut by rounding
  return { min: Math.min(...inner), max: Math.max(...inner), rows: Math.round(box.height), renderer };
}

// The same with each way of drawing: the 2D canvas, and WebGL (here on a software renderer,
// which the page takes only when asked).
async function checkScaling(browser, address) {
  for (const render of ['canvas', 'webgl']) {
    const sharp = await rowHeights(browser, address, `?render=${render}`);
    const nearest = await rowHeights(browser, address, `?render=${render}&scaling=nearest`);
    assert.strictEqual(sharp.renderer, render);
    assert.strictEqual(nearest.renderer, render);
    console.log(`rows at 1280x800 (${sharp.rows} device rows), ${render}: sharp ${sharp.min.toFixed(2)}-${sharp.max.toFixed(2)}, ` +
      `nearest ${nearest.min.toFixed(2)}-${nearest.max.toFixed(2)} device rows`);
    assert.ok(sharp.max - sharp.min <= 0.5, `sharp: every row the same height: ${JSON.stringify(sharp)}`);
    assert.ok(nearest.max - nearest.min >= 0.9, `nearest: rows a device row apart: ${JSON.stringify(nearest)}`);
  }
  const restored = await rowHeights(browser, address, '?render=webgl', true);
  assert.ok(restored.max - restored.min <= 0.5, `a WebGL context lost and back draws again: ${JSON.stringify(restored)}`);
  console.log('WebGL: a lost context that comes back draws again');
}

// ?scaling=crt: scanlines and a mask over the sharp picture, its mean level within 10% of
// sharp's, for a flat grey and for a picture of random levels, at 1280x800.
async function checkCrt(browser, address) {
  const levels = {};
  for (const query of ['', '?scaling=crt']) {
    for (const picture of ['grey', 'random']) {
      const page = await openPage(browser, address + query, { width: 1280, height: 800 });
      await page.evaluate((picture) => {
        const pixels = new Uint8Array(320 * 200), palette = new Uint8Array(768);
        let seed = 12345;
        for (let i = 0; i < pixels.length; i++) {
          seed = (seed * 1103515245 + 12345) >>> 0;
          pixels[i] = picture === 'grey' ? 1 : seed >>> 24;
        }
        for (let i = 0; i < 768; i++) palette[i] = picture === 'grey' ? 32 : (i * 37) % 64;
        document.getElementById('frame').classList.remove('poster');
        document.getElementById('bar').style.display = 'none';
        window.tavPage.showFrame(pixels, palette);
      }, picture);
      await new Promise((r) => setTimeout(r, 300));
      const box = await boxOf(page, '#screen');
      const file = path.join(outDir, `crt-${picture}${query ? '-crt' : ''}.png`);
      await page.screenshot({ path: file });
      await page.close();
      const png = readPng(file);
      levels[picture + query] = meanBrightness(png, box);
      if (query && picture === 'grey') {
        const x = Math.round(box.x + box.width / 2), values = new Set();
        for (let y = Math.round(box.y) + 20; y < Math.round(box.y) + 40; y++) values.add(png.rgb[(y * png.width + x) * 3]);
        assert.ok(values.size > 2, `crt: scanlines show down a flat grey: ${[...values]}`);
      }
    }
  }
  for (const picture of ['grey', 'random']) {
    const ratio = levels[picture + '?scaling=crt'] / levels[picture];
    assert.ok(Math.abs(ratio - 1) <= 0.1, `crt: the ${picture} picture's mean level ${ratio.toFixed(3)} of sharp's`);
  }
  console.log(`crt: mean level of sharp's ${(levels['grey?scaling=crt'] / levels.grey).toFixed(3)} (grey), ` +
    `${(levels['random?scaling=crt'] / levels.random).toFixed(3)} (random levels)`);
}

// The 2D canvas redraws only the rectangle that changed: after frames that each change a
// part (a corner pixel, a small block, a whole row, the palette), in the picture at its own
// size and on the visible canvas, every pixel is what the last frame drawn whole would be:
// on the canvas each of the PC's pixels a block of whole device pixels, 3 x 3 at 960 x 780.
async function checkChangedRects(browser, address) {
  const page = await openPage(browser, address + '?render=canvas');
  const result = await page.evaluate(() => {
    const pixels = new Uint8Array(320 * 200), palette = new Uint8Array(768);
    let seed = 1;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) >> 16;
    for (let i = 0; i < pixels.length; i++) pixels[i] = random() & 255;
    for (let i = 0; i < palette.length; i++) palette[i] = random() & 255;
    document.getElementById('frame').classList.remove('poster');
    const changes = [
      () => {},
      () => { pixels[0] = pixels[0] ^ 1; },
      () => { pixels[199 * 320 + 319] ^= 2; },
      () => { for (let y = 90; y < 117; y++) pixels.fill(7, y * 320 + 150, y * 320 + 177); },
      () => { pixels.fill(9, 40 * 320, 41 * 320); pixels[120 * 320 + 3] = 200; },
      () => { palette[3 * 7] ^= 0x80; },
      () => { for (let y = 91; y < 118; y++) pixels.fill(11, y * 320 + 151, y * 320 + 178); },
    ];
    const mismatches = [];
    for (const change of changes) {
      change();
      window.tavPage.showFrame(pixels, palette);
      const colour = (i) => [palette[3 * pixels[i]], palette[3 * pixels[i] + 1], palette[3 * pixels[i] + 2]];
      const source = window.tavPage.source;
      const own = source.getContext('2d').getImageData(0, 0, 320, 200).data;
      const screen = document.getElementById('screen');
      const shown = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      const kx = screen.width / 320, ky = screen.height / 200;
      let differing = 0;
      for (let i = 0; i < pixels.length; i++) {
        const c = colour(i);
        if (own[4 * i] !== c[0] || own[4 * i + 1] !== c[1] || own[4 * i + 2] !== c[2]) differing++;
      }
      for (let y = 0; y < screen.height; y++) {
        for (let x = 0; x < screen.width; x++) {
          const c = colour(Math.floor(y / ky) * 320 + Math.floor(x / kx)), j = 4 * (y * screen.width + x);
          if (shown[j] !== c[0] || shown[j + 1] !== c[1] || shown[j + 2] !== c[2]) differing++;
        }
      }
      mismatches.push(differing);
    }
    const screen = document.getElementById('screen');
    return { mismatches, size: screen.width + 'x' + screen.height, renderer: window.tavPage.renderer };
  });
  await page.close();
  assert.strictEqual(result.renderer, 'canvas');
  assert.strictEqual(result.size, '960x600', `the canvas 3 times the picture: ${result.size}`);
  assert.deepStrictEqual(result.mismatches, result.mismatches.map(() => 0),
    `pixels that differ from the frame drawn whole, after each change: ${result.mismatches}`);
  console.log('2D canvas: each changed rectangle redrawn, every pixel as the whole frame drawn afresh');
}

// Drawn by WebGL, the page's picture at its own size (what tests read back) is the native one.
async function checkWebglPicture(browser, address, title) {
  const page = await openPage(browser, address + '?render=webgl');
  await page.click('#play');
  await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
  assert.strictEqual(await page.evaluate(() => window.tavPage.renderer), 'webgl');
  const shown = await canvasDiffers(page, title.rgb);
  assert.strictEqual(shown.differing, 0, 'drawn by WebGL, the title picture equals the native screenshot');
  await page.screenshot({ path: path.join(outDir, 'title-webgl.png') });
  await page.close();
  console.log('WebGL: the title picture equals the native one');
}

// The page as one file, opened from disk: it plays, and its title picture equals the native one.
async function checkSingleFile(browser, title) {
  const file = path.join(site, '..', 'tav.html');
  const bytes = fs.statSync(file).size;
  assert.ok(bytes < 1.5 * 1024 * 1024, `tav.html is ${bytes} bytes`);
  // Opened from disk it installs nothing, and its icon is inside it.
  const html = fs.readFileSync(file, 'utf8');
  assert.ok(!html.includes('rel="manifest"') && !html.includes('serviceWorker.register') &&
    html.includes('rel="icon" type="image/png" sizes="32x32" href="data:image/png;base64,'), 'tav.html: no manifest, no service worker, its icon inline');
  const page = await openPage(browser, 'file://' + file);
  await page.click('#play');
  await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
  const shown = await canvasDiffers(page, title.rgb);
  assert.strictEqual(shown.differing, 0, 'the title picture from tav.html equals the native screenshot');
  await page.waitForFunction(() => window.tavPage.peak > 0.01, { timeout: 10000 });
  await page.close();
  console.log(`tav.html (${bytes} bytes) plays from disk: the title picture equals the native one; sound plays`);
}

// What a link to the page and its install need: the description, the preview picture and the
// icons the page names are served; chromium finds the page installable as an app; with
// scripting off the page says what it needs; the bar appears without a fade for those who ask
// for less motion.
async function checkSharing(browser, address) {
  const page = await openPage(browser, address);
  const head = await page.evaluate(() => {
    const meta = (key) => {
      const e = document.querySelector(`meta[name="${key}"], meta[property="${key}"]`);
      return e ? e.content : '';
    };
    const link = (rel) => {
      const e = document.querySelector(`link[rel="${rel}"]`);
      return e ? e.href : '';
    };
    return { description: meta('description'), ogImage: meta('og:image'), twitterImage: meta('twitter:image'),
      card: meta('twitter:card'), ogTitle: meta('og:title'), icon: link('icon'), manifest: link('manifest') };
  });
  assert.ok(head.description.length > 50 && head.ogTitle && head.card === 'summary_large_image', JSON.stringify(head));
  for (const [what, name, size] of [['og:image', head.ogImage, [1200, 630]], ['twitter:image', head.twitterImage, [1200, 630]],
    ['icon', head.icon, [32, 32]]]) {
    const file = path.join(outDir, 'served.png');
    const response = await fetch(new URL(name, address));
    assert.ok(response.ok, `${what}: ${name} is served`);
    fs.writeFileSync(file, Buffer.from(await response.arrayBuffer()));
    const png = readPng(file);
    assert.deepStrictEqual([png.width, png.height], size, `${what}: ${name} is a PNG of ${size.join('x')}`);
  }
  const session = await page.createCDPSession();
  const manifest = await session.send('Page.getAppManifest');
  assert.deepStrictEqual(manifest.errors, [], 'the manifest: ' + JSON.stringify(manifest.errors));
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installabilityErrors, [], 'installable: ' + JSON.stringify(installabilityErrors));
  const transition = () => page.evaluate(() => getComputedStyle(document.getElementById('bar')).transitionDuration);
  assert.strictEqual(await transition(), '0.3s');
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  assert.strictEqual(await transition(), '0s', 'less motion: the bar shows without a fade');
  await page.close();

  const plain = await browser.newPage();
  await plain.setJavaScriptEnabled(false);
  await plain.goto(address);
  const look = await plain.evaluate(() => ({ noscript: document.getElementById('noscript') !== null &&
    document.getElementById('noscript').getBoundingClientRect().height > 0,
  status: getComputedStyle(document.getElementById('status')).display,
  poster: getComputedStyle(document.getElementById('poster')).display,
  text: document.body.innerText }));
  await plain.screenshot({ path: path.join(outDir, 'no-script.png') });
  assert.ok(look.noscript && look.status === 'none' && look.poster === 'none' && /turn JavaScript on/.test(look.text),
    'without scripting: ' + JSON.stringify(look));
  await plain.close();
  console.log('sharing: description, preview picture and icon served; installable; ' +
    'a word without scripting; no fade for less motion');
}

// After one visit the page plays with its server gone: the service worker answers from what it
// kept. In a browser profile of its own, on a server of its own that is then ended.
async function checkOffline(browser, title) {
  const context = await browser.createBrowserContext();
  const { server, address } = await startServer(site);
  let page;
  try {
    page = await context.newPage();
    page.lines = [];
    page.on('console', (m) => page.lines.push(m.text()));
    await page.goto(address);
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null,
      { timeout: 20000 });
    await page.waitForFunction(() => !document.getElementById('play').disabled, { timeout: 20000 });
  } finally {
    server.kill();
  }
  await new Promise((resolve) => server.once('exit', resolve));
  await assert.rejects(fetch(address), 'the server is gone');
  await page.reload();
  await page.waitForFunction(() => !document.getElementById('play').disabled, { timeout: 20000 });
  await page.click('#play');
  await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
  const shown = await canvasDiffers(page, title.rgb);
  assert.strictEqual(shown.differing, 0, 'offline, the title picture equals the native screenshot');
  await page.waitForFunction(() => window.tavPage.peak > 0.01, { timeout: 10000 });
  await context.close();
  console.log('offline: after one visit the page plays with its server gone: the title picture, sound');
}

// Lighthouse on the page as served, desktop settings, in a chromium of its own: best practices
// and SEO in full, performance at least 0.95.
async function checkLighthouse(address, report) {
  const { default: lighthouse } = await import('lighthouse');
  const { default: desktop } = await import('lighthouse/core/config/desktop-config.js');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
    args: [...sandboxArgs, '--disable-gpu', '--mute-audio'] });
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(address, { port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] }, desktop);
    fs.writeFileSync(path.join(outDir, 'lighthouse.json'), result.report);
    const scores = Object.fromEntries(Object.values(result.lhr.categories).map((c) => [c.id, c.score]));
    report.lighthouse = scores;
    const failing = (id) => result.lhr.categories[id].auditRefs
      .map((ref) => result.lhr.audits[ref.id])
      .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
        a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
      .map((a) => `${a.id} ${a.score} ${a.displayValue || ''}`);
    console.log(`lighthouse (desktop): ${JSON.stringify(scores)}`);
    for (const id of ['best-practices', 'seo']) {
      assert.strictEqual(scores[id], 1, `lighthouse ${id}: ${failing(id).join('; ')}`);
    }
    assert.ok(scores.performance >= 0.95, `lighthouse performance ${scores.performance}: ${failing('performance').join('; ')}`);
  } finally {
    await browser.close();
  }
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const title = nativeTitle();
  const cues = musicCues();
  const { server, address } = await startServer(site);
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    args: [...sandboxArgs, '--disable-gpu', '--disable-audio-output', '--mute-audio'],
  });
  const report = {};
  try {
    // Real time, with sound: the title, the sound, the first cue.
    let page = await openPage(browser, address);
    assert.strictEqual(await page.evaluate(() => window.tavPage.renderer), 'canvas',
      'without a GPU (software WebGL only) the page draws with the 2D canvas');
    await page.click('#play');
    await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
    const shown = await canvasDiffers(page, title.rgb);
    assert.strictEqual(`${shown.width}x${shown.height}`, `${title.width}x${title.height}`);
    assert.strictEqual(shown.differing, 0, 'the title picture in the page equals the native screenshot');
    await page.waitForFunction(() => window.tavPage.peak > 0.01, { timeout: 10000 });
    // In real time the trace's times are on the page's clock, while the song runs on the audio
    // clock and skips what an overloaded machine could not mix in time; the page notes where
    // the song stood at the card's play position as each line was written. The scene must
    // change as the music reaches its cue.
    checkScene(cues, await waitForLine(page, 'scene 1 ', 1000));
    await waitForLine(page, 'scene 2 ', cues.get(4) + 10000);
    const [, second] = await page.evaluate(() => window.tavPage.trace);
    const [, , onPage, position] = second.line.split(' ');
    console.log(`scene 2 at ${onPage} ms on the page's clock, ${second.songMs.toFixed(0)} ms into the song`);
    checkScene(cues, `scene 2 ${second.songMs} ${position}`);
    // Each picture waits for the sound mixed with it: it shows the card's lead (150 ms) and the
    // output's latency after it is made (chromium gives 128 ms even without an audio device).
    // The means of the delay and of the lateness are over different pictures (of those made in
    // one of the browser's frames only the newest shows), so each shown picture is held to its
    // own due moment.
    const timing = await page.evaluate(() => ({ delay: window.tavPage.meanPictureDelayMs,
      late: window.tavPage.meanPictureLateMs, off: window.tavPage.meanPictureOffMs,
      latency: window.tavPage.outputLatencyMs }));
    console.log(`pictures shown ${timing.late.toFixed(0)} ms after they are made, ${timing.off.toFixed(1)} ms ` +
      `after their sound on average (the sound's delay ${timing.delay.toFixed(0)} ms, of it the output's ` +
      `latency ${timing.latency.toFixed(0)} ms)`);
    // A picture made while the PC ran ahead of the page's clock (up to 140 ms on a still
    // picture, web_host.cpp) waits that much longer.
    assert.ok(timing.delay > 100 && timing.delay < 150 + 140 + 60 + timing.latency, `the sound's delay: ${JSON.stringify(timing)}`);
    assert.ok(timing.off > -10 && timing.off < 100, `each picture shown when its sound is heard: ${JSON.stringify(timing)}`);
    const times = [];
    times.push(await page.evaluate(() => window.tavPage.firstPictureAt - window.tavPage.clickAt));
    // Everything the page loaded: the page, the script, the module and the data.
    report.bytesTransferred = await page.evaluate(() => performance.getEntriesByType('navigation')
      .concat(performance.getEntriesByType('resource')).reduce((sum, e) => sum + e.transferSize, 0));
    assert.ok(report.bytesTransferred > 0 && report.bytesTransferred <= 2 * 1024 * 1024,
      `${report.bytesTransferred} bytes transferred`);
    console.log(`bytes transferred: ${report.bytesTransferred}`);
    // Stopped while pictures still wait for their sound, the poster stays: none of them shows.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.tavPage.ended.length === 1, { timeout: 10000 });
    await new Promise((r) => setTimeout(r, 2 * timing.delay + 100));
    assert.strictEqual((await canvasDiffers(page, readPng(path.join(site, 'poster.png')).rgb)).differing, 0,
      'stopped in scene 2, the poster shows');
    await page.close();
    console.log('real time: the title picture equals the native one; sound plays; scene 2 on its cue; ' +
      'stopped, the poster');

    // Click to title picture, a few times.
    for (let i = 0; i < 4; i++) {
      page = await openPage(browser, address);
      await page.click('#play');
      await page.waitForFunction(() => window.tavPage.firstPictureAt > 0, { timeout: 10000 });
      times.push(await page.evaluate(() => window.tavPage.firstPictureAt - window.tavPage.clickAt));
      await page.close();
    }
    report.clickToTitleMs = median(times);
    console.log(`click to title picture: median ${median(times).toFixed(0)} ms of ${times.map((t) => t.toFixed(0)).join(', ')}`);

    // Virtual time: every scene on its cue, and the credits on the text screen at the end.
    page = await openPage(browser, address + '?virtual');
    await page.click('#play');
    await waitForLine(page, 'demo ended', 120000);
    const scenes = page.lines.filter((l) => l.startsWith('scene '));
    assert.strictEqual(scenes.length, 6, scenes.join(' | '));
    scenes.forEach((line) => checkScene(cues, line));
    const end = Number((await waitForLine(page, 'end ', 0)).split(' ')[1]);
    assert.ok(Math.abs(end - cues.get('end')) <= cueToleranceMs, `end at ${end} ms`);
    assert.ok(page.lines.includes('demo ended with status 0'));
    assert.ok(page.lines.includes('Teki: Koodi: Nuha-Kalle'), 'the credits are written');
    assert.ok(page.lines.includes('     Ilmapula Est\u00e4\u00e4 minut!'),
      'the credits are read as code page 437: ' + page.lines.filter((l) => l.includes('Ilmapula')));
    const credits = await canvasDiffers(page, Buffer.alloc(0));
    assert.strictEqual(`${credits.width}x${credits.height}`, '640x400', 'the text screen shows');
    // The credits in a view of their own: the poster's words do not cover them, its buttons
    // stand below their six rows (of the screen's 25).
    await page.waitForFunction(() => !window.tavPage.running);
    await new Promise((r) => setTimeout(r, 400)); // the bar fades out
    await page.screenshot({ path: path.join(outDir, 'credits.png') });
    const creditsView = await page.evaluate(() => {
      const frame = document.getElementById('frame').getBoundingClientRect();
      const top = (id) => document.getElementById(id).getBoundingClientRect().top - frame.top;
      return { about: getComputedStyle(document.getElementById('about')).display, play: top('play') / frame.height,
        setup: top('setup') / frame.height };
    });
    assert.ok(creditsView.about === 'none' && creditsView.play > 7 / 25 && creditsView.setup > 7 / 25,
      `the credits in a view of their own: ${JSON.stringify(creditsView)}`);
    await page.close();
    console.log('virtual time: every scene within ' + cueToleranceMs + ' ms of its cue; credits shown');

    // Setup: the Gravis Ultrasound, kept for the next visit.
    page = await openPage(browser, address);
    await page.click('#setup');
    await page.waitForFunction(() => window.tavPage.source.width === 640, { timeout: 10000 });
    await page.screenshot({ path: path.join(outDir, 'setup.png') });
    // The card menu opens on the Sound Blaster; four down is the Gravis Ultrasound; port, IRQ
    // and DMA as they are; no rate for this card; then "Seivaa&Poistu".
    await pressKeys(page, ['Enter', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter',
      'Enter', 'Enter', 'Enter', 'Enter']);
    await waitForLine(page, 'setup ended with status 0', 10000);
    assert.ok(page.lines.includes('Setuppi Savetetu.'), page.lines.join(' | '));
    await page.reload();
    page.lines.length = 0;
    await page.waitForFunction(() => !document.getElementById('play').disabled, { timeout: 20000 });
    await page.click('#play');
    await page.waitForFunction(() => window.tavPage.outputs.length > 0 && window.tavPage.peak > 0.01,
      { timeout: 10000 });
    const output = await page.evaluate(() => window.tavPage.outputs[0]);
    assert.deepStrictEqual(output, { rate: 44100, channels: 2, bits: 16 }, 'the Gravis Ultrasound plays');
    // Fullscreen from its button: the picture fills the screen's width or height at 4:3.
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { width: r.width, height: r.height, screenWidth: innerWidth, screenHeight: innerHeight };
    });
    assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4 &&
      (Math.abs(box.width - box.screenWidth) <= 1 || Math.abs(box.height - box.screenHeight) <= 1),
      `the picture in full screen: ${JSON.stringify(box)}`);
    await page.screenshot({ path: path.join(outDir, 'fullscreen.png') });
    await page.close();
    console.log('setup: the Gravis Ultrasound is chosen, kept, and plays after a reload; full screen at 4:3');

    // A save that fails: SOUND.CFG in the storage without its owner's write permission.
    page = await openPage(browser, address);
    await page.evaluate(storeReadOnlySoundCfg);
    await page.reload();
    page.lines.length = 0;
    await page.waitForFunction(() => !document.getElementById('setup').disabled, { timeout: 20000 });
    await page.click('#setup');
    await page.waitForFunction(() => window.tavPage.source.width === 640, { timeout: 10000 });
    await pressKeys(page, ['Enter', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter']);
    await waitForLine(page, 'setup ended with status', 10000);
    assert.ok(page.lines.includes('Vittu On Paska Kovalevy Sulla'), page.lines.join(' | '));
    assert.ok(page.lines.includes('setup ended with status 1'), page.lines.join(' | '));
    await page.close();
    console.log('setup: a save that fails says so and ends with status 1');
    await checkKeys(browser, address);
    await checkAccess(browser, address);
    await checkLinks(browser, address);
    await checkFreeze(browser, address, cues);
    await checkSeeks(browser, address, title, report);
    await checkKeysAtOnce(browser, address);
    await checkLayouts(browser, address);
    await checkScaling(browser, address);
    await checkCrt(browser, address);
    await checkChangedRects(browser, address);
    await checkWebglPicture(browser, address, title);
    await checkSingleFile(browser, title);
    await checkSharing(browser, address);
    await checkOffline(browser, title);
    await checkLighthouse(address, report);
    fs.writeFileSync(path.join(outDir, 'report.json'), JSON.stringify(report, null, 1) + '\n');
  } finally {
    await browser.close();
    server.kill();
  }
}

main().then(() => console.log('browser test passed'), (error) => {
  console.error('browser test FAILED: ' + (error.stack || error));
  process.exit(1);
});
