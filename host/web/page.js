// The page around the programs: the poster, the control bar and the keys, the canvas that
// shows the PC's display, the sound through an AudioWorklet, and SOUND.CFG in the browser's
// storage. Every run of a program gets a fresh instance of the module (compiled once), as DOS
// loaded a program afresh.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const virtualTime = params.has('virtual'); // for tests: the virtual clock, fast and silent
  const nearest = params.get('scaling') === 'nearest';
  const dataFiles = ['kiksa.tav', 'leka.tav', 'galzarit.tav', 'bambrz.tav', 'city.tav', 'kakka.tav'];
  const storageFolder = '/tav';

  const $ = (id) => document.getElementById(id);
  const frame = $('frame'), canvas = $('screen'), status = $('status');

  // What tests and measurements read: set as the page goes.
  const state = { running: null, clickAt: 0, firstPictureAt: 0, ended: [], peak: 0, dropouts: 0,
    outputs: [], trace: [], frames: 0, wakes: 0, atMs: 0, seekAt: 0, seekShownAt: 0 };
  window.tavPage = state;

  // ---- Loading ----------------------------------------------------------------------------

  // A page saved as one file carries its files in tavFiles (base64); otherwise they are
  // fetched from beside the page.
  function fetchBytes(name) {
    const packed = window.tavFiles && window.tavFiles[name];
    if (packed) return Promise.resolve(Uint8Array.from(atob(packed), (c) => c.charCodeAt(0)).buffer);
    return fetch(name).then((r) => {
      if (!r.ok) throw new Error(name + ': ' + r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }, () => {
      throw new Error(location.protocol === 'file:'
        ? 'this browser does not let a page opened from disk read ' + name +
          '; open tav.html instead, or serve the folder (./web.sh --serve)'
        : name + ' could not be fetched (is the server still running?)');
    });
  }

  // Everything is fetched and compiled while the poster waits for the first click.
  const compiled = fetchBytes('tav.wasm').then((bytes) => WebAssembly.compile(bytes));
  const data = Promise.all(dataFiles.map((name) =>
    fetchBytes('data/' + name).then((bytes) => [name, new Uint8Array(bytes)])));
  const poster = fetchBytes('poster.png')
    .then((bytes) => createImageBitmap(new Blob([bytes], { type: 'image/png' })))
    .catch(() => null); // without it the poster is black; the page still works
  poster.then((picture) => { if (!state.running) showPoster(picture); });
  // Where the scenes start and the song ends in a run with the setup program's defaults, from
  // the native demo at build time: the marks of the seek bar until a run shows its own.
  fetchBytes('data/scenes.txt').then((bytes) => {
    for (const line of new TextDecoder().decode(bytes).split('\n')) learnTrace(line, true);
    drawMarks();
  }, () => {});
  // Ready once the poster is up too, so that nothing draws over what a first run shows.
  Promise.all([compiled, data, poster]).then(() => {
    $('play').disabled = false;
    $('setup').disabled = false;
    status.textContent = 'Ready: press Play, Space or Enter.';
  }, (error) => {
    status.textContent = 'The demo cannot be loaded: ' + error.message;
  });

  // ---- The display ------------------------------------------------------------------------

  // Whether WebGL 2 runs on a GPU, tried on a canvas of its own (a canvas keeps the kind of
  // context it first gave). Browsers without a GPU may still offer WebGL on a software
  // renderer, and not always as a major performance caveat; its name tells.
  function hardwareWebgl(options) {
    const gl = document.createElement('canvas').getContext('webgl2', options);
    if (!gl) return false;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return !/swiftshader|llvmpipe|softpipe|software|basic render/i.test(name);
  }

  // The WebGL side of the display, or null where there is none (or, when onlyFast, where it
  // would run on a software renderer). show() draws a picture on the whole canvas: an indexed
  // frame ({ pixels, palette }) or a canvas, width x height, enlarged scaleX x scaleY times
  // with square pixels and then smoothly to the canvas's size, as if it had been drawn that
  // large and the browser had scaled it: each output pixel mixes the (at most four) enlarged
  // pixels around it.
  function webglScreen(target, onlyFast) {
    const options = { alpha: false, antialias: false, depth: false, stencil: false,
      failIfMajorPerformanceCaveat: onlyFast };
    if (onlyFast && !hardwareWebgl(options)) return null;
    const gl = target.getContext('webgl2', options);
    if (!gl) return null;
    const vertexShader = `#version 300 es
      in vec2 corner;
      void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
    const fragmentShader = `#version 300 es
      precision highp float;
      uniform sampler2D indices, palette, picture;
      uniform bool indexed;
      uniform vec2 size, scale, area;
      out vec4 colour;
      vec3 at(vec2 p) {
        ivec2 t = ivec2(clamp(p, vec2(0.0), size - 1.0));
        if (!indexed) return texelFetch(picture, t, 0).rgb;
        int i = int(texelFetch(indices, t, 0).r * 255.0 + 0.5);
        return texelFetch(palette, ivec2(i, 0), 0).rgb;
      }
      void main() {
        vec2 q = vec2(gl_FragCoord.x, area.y - gl_FragCoord.y) / area * size * scale - 0.5;
        vec2 k = floor(q), f = q - k;
        vec2 a = floor((k + 0.5) / scale), b = floor((k + 1.5) / scale);
        vec3 top = mix(at(a), at(vec2(b.x, a.y)), f.x);
        vec3 bottom = mix(at(vec2(a.x, b.y)), at(b), f.x);
        colour = vec4(mix(top, bottom, f.y), 1.0);
      }`;
    // The program, buffer and textures, made again when a lost context comes back. Null when
    // the shaders do not link.
    function build() {
      const program = gl.createProgram();
      for (const [type, text] of [[gl.VERTEX_SHADER, vertexShader], [gl.FRAGMENT_SHADER, fragmentShader]]) {
        const shader = gl.createShader(type);
        gl.shaderSource(shader, text);
        gl.compileShader(shader);
        gl.attachShader(program, shader);
      }
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
        console.warn('WebGL: ' + gl.getProgramInfoLog(program) + '; the 2D canvas draws instead');
        return null;
      }
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      const corner = gl.getAttribLocation(program, 'corner');
      gl.enableVertexAttribArray(corner);
      gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      const uniform = (name) => gl.getUniformLocation(program, name);
      // Texture units: 0 the frame's indices, 1 the palette, 2 a picture in colour.
      ['indices', 'palette', 'picture'].forEach((name, unit) => {
        gl.activeTexture(gl.TEXTURE0 + unit);
        gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.uniform1i(uniform(name), unit);
      });
      gl.activeTexture(gl.TEXTURE0);
      gl.texStorage2D(gl.TEXTURE_2D, 1, gl.R8, 320, 200);
      gl.activeTexture(gl.TEXTURE1);
      gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGB8, 256, 1);
      return uniform;
    }
    let uniform = build();
    if (!uniform) return null;
    // A lost context (a driver reset, a GPU taken away) draws nothing until it comes back;
    // then everything is made again and the picture shown again.
    let lost = false;
    target.addEventListener('webglcontextlost', (e) => {
      e.preventDefault(); // asks for the context back
      lost = true;
    });
    target.addEventListener('webglcontextrestored', () => {
      uniform = build();
      lost = !uniform;
      if (!lost && screen.restored) screen.restored();
    });
    const screen = {
      restored: null,
      show(picture, width, height, scaleX, scaleY) {
        if (lost) return;
        const indexed = !(picture instanceof HTMLCanvasElement);
        if (indexed) {
          gl.activeTexture(gl.TEXTURE0);
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 320, 200, gl.RED, gl.UNSIGNED_BYTE, picture.pixels);
          gl.activeTexture(gl.TEXTURE1);
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 256, 1, gl.RGB, gl.UNSIGNED_BYTE, picture.palette);
        } else {
          gl.activeTexture(gl.TEXTURE2);
          gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, picture);
        }
        gl.uniform1i(uniform('indexed'), indexed ? 1 : 0);
        gl.uniform2f(uniform('size'), width, height);
        gl.uniform2f(uniform('scale'), scaleX, scaleY);
        gl.uniform2f(uniform('area'), target.width, target.height);
        gl.viewport(0, 0, target.width, target.height);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      },
    };
    return screen;
  }

  // What the PC shows is drawn at its own size (320 x 200, or 640 x 400 for the text screen),
  // then onto the visible canvas. Sharp scaling enlarges it a whole number of times with
  // square pixels and smooths only the rest of the way to the 4:3 area, so that every row
  // comes out the same height; ?scaling=nearest gives the canvas the picture as it is and lets
  // the browser take the nearest pixel.
  //
  // Where the browser has a GPU, WebGL does that: the 8-bit frame and the palette go up as
  // textures and one pass of a shader looks up the colours and scales. Without one (WebGL on
  // a software renderer costs far more than the canvas), the 2D canvas draws the frame through
  // the palette into source and enlarges it onto the visible canvas, which the browser
  // smooths. ?render=webgl or ?render=canvas picks one. The text screen and the poster are
  // drawn into source either way.
  const source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  const sourceDraw = source.getContext('2d', { alpha: false });
  const screen = params.get('render') === 'canvas' ? null
    : webglScreen(canvas, params.get('render') !== 'webgl');
  const draw = screen ? null : canvas.getContext('2d', { alpha: false });
  state.renderer = screen ? 'webgl' : 'canvas';
  let area = { width: 320, height: 200 }; // the 4:3 area in device pixels
  if (nearest) canvas.classList.add('nearest');
  if (params.get('scaling') === 'crt') frame.classList.add('crt');

  // The last frame shown. With WebGL, source is brought up to date only when read; with the
  // 2D canvas, source holds it (frameInSource) and a new frame redraws only the rectangle
  // that changed, in source and on the visible canvas, so the browser composites only that.
  const frame8 = { pixels: new Uint8Array(320 * 200), palette: new Uint8Array(768), stale: false };
  const rgba = new Uint32Array(320 * 200), colours = new Uint32Array(256);
  const rgbaImage = new ImageData(new Uint8ClampedArray(rgba.buffer), 320, 200);
  const wholeFrame = { x: 0, y: 0, width: 320, height: 200 };
  let frameInSource = false;
  function frameToSource(rect = wholeFrame) {
    for (let i = 0; i < 256; i++) { // little-endian: red, green, blue, then opaque
      const c = frame8.palette;
      colours[i] = 0xFF000000 | c[3 * i] | c[3 * i + 1] << 8 | c[3 * i + 2] << 16;
    }
    for (let y = rect.y; y < rect.y + rect.height; y++) {
      for (let i = y * 320 + rect.x, end = i + rect.width; i < end; i++) rgba[i] = colours[frame8.pixels[i]];
    }
    setSourceSize(320, 200);
    sourceDraw.putImageData(rgbaImage, 0, 0, rect.x, rect.y, rect.width, rect.height);
    frame8.stale = false;
    frameInSource = true;
  }

  // The smallest rectangle holding every pixel in which pixels differ from the frame in
  // frame8 (null when none does); the whole frame when the palette differs.
  function changedRect(pixels, palette) {
    for (let i = 0; i < 768; i++) if (palette[i] !== frame8.palette[i]) return wholeFrame;
    const old = frame8.pixels;
    const rowDiffers = (y) => {
      for (let i = y * 320, end = i + 320; i < end; i++) if (pixels[i] !== old[i]) return true;
      return false;
    };
    let top = 0, bottom = 200;
    while (top < 200 && !rowDiffers(top)) top++;
    if (top === 200) return null;
    while (!rowDiffers(bottom - 1)) bottom--;
    let left = 320, right = 0;
    for (let y = top; y < bottom; y++) {
      for (let x = 0, i = y * 320; x < left; x++, i++) if (pixels[i] !== old[i]) left = x;
      for (let x = 319, i = y * 320 + 319; x >= right; x--, i--) if (pixels[i] !== old[i]) right = x + 1;
    }
    return { x: left, y: top, width: right - left, height: bottom - top };
  }
  // What tests read: the picture at its own size, 2D canvas.
  Object.defineProperty(state, 'source', { get() {
    if (frame8.stale) frameToSource();
    return source;
  } });

  // The size of the visible canvas: the whole-number enlargement for the 2D canvas, the area
  // itself for WebGL, the picture's own size for nearest pixels.
  function canvasSize(width, height) {
    if (nearest) return { w: width, h: height };
    if (screen) return { w: area.width, h: area.height };
    return { w: width * Math.max(1, Math.floor(area.width / width)),
      h: height * Math.max(1, Math.floor(area.height / height)) };
  }

  // Shows the frame in frame8 (indexed) or what source holds; on the 2D canvas, only the
  // rectangle given of source when the canvas keeps its size (each pixel becomes a block of
  // whole device pixels there, so the rest stays exact).
  function present(indexed, rect) {
    const width = indexed ? 320 : source.width, height = indexed ? 200 : source.height;
    const { w, h } = canvasSize(width, height);
    let r = rect || { x: 0, y: 0, width, height };
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      r = { x: 0, y: 0, width, height };
    }
    if (screen) {
      screen.show(indexed ? frame8 : source, width, height, nearest ? 1 : Math.max(1, Math.floor(area.width / width)),
        nearest ? 1 : Math.max(1, Math.floor(area.height / height)));
    } else {
      const kx = w / width, ky = h / height;
      draw.imageSmoothingEnabled = false;
      draw.drawImage(source, r.x, r.y, r.width, r.height, r.x * kx, r.y * ky, r.width * kx, r.height * ky);
    }
  }
  let shownIndexed = false; // what present() shows again when the area changes
  if (screen) screen.restored = () => present(shownIndexed);

  function setSourceSize(width, height) {
    if (source.width !== width || source.height !== height) {
      source.width = width;
      source.height = height;
    }
  }

  // The largest 4:3 area the stage holds.
  function layout() {
    const stage = $('stage');
    const width = Math.min(stage.clientWidth, Math.floor(stage.clientHeight * 4 / 3));
    const height = Math.floor(width * 3 / 4);
    frame.style.width = width + 'px';
    frame.style.height = height + 'px';
    const scale = window.devicePixelRatio || 1;
    area = { width: Math.round(width * scale), height: Math.round(height * scale) };
    present(shownIndexed);
  }
  new ResizeObserver(layout).observe($('stage'));
  window.addEventListener('resize', layout);

  // The title picture, dimmed under the play control, made at build time from the same data.
  let posterPicture = null;
  function showPoster(picture) {
    if (picture !== undefined) posterPicture = picture;
    dropQueue();
    setSourceSize(320, 200);
    sourceDraw.fillStyle = '#000';
    sourceDraw.fillRect(0, 0, 320, 200);
    if (posterPicture) sourceDraw.drawImage(posterPicture, 0, 0, 320, 200);
    frame8.stale = false;
    frameInSource = false;
    frame.classList.add('poster');
    frame.classList.remove('ended');
    shownIndexed = false;
    present(false);
  }

  // A picture is taken once per frame that the page shows: more would never be seen. The
  // next frame is asked for only when a picture came, so a still screen costs nothing.
  let pictureShown = false;
  function pictureTaken() {
    if (!pictureShown) requestAnimationFrame(() => { pictureShown = false; });
    pictureShown = true;
    state.frames++;
  }

  // What the timings read: the moment a picture is really on the canvas.
  function pictureOnScreen() {
    const now = performance.now();
    if (state.seekAt && !state.seekShownAt && control !== Seek) state.seekShownAt = now;
    return now;
  }

  // Draws a 320 x 200 frame of palette indices and its palette (red, green, blue for each).
  function presentFrame(pixels, palette) {
    const rect = screen || !frameInSource ? wholeFrame : changedRect(pixels, palette);
    frame8.pixels.set(pixels);
    frame8.palette.set(palette);
    shownIndexed = !!screen;
    if (screen) {
      frame8.stale = true;
      present(true);
    } else if (rect) {
      frameToSource(rect);
      present(false, rect);
    }
    const now = pictureOnScreen();
    if (!state.firstPictureAt &&
        pixels.some((v) => palette[3 * v] || palette[3 * v + 1] || palette[3 * v + 2])) {
      state.firstPictureAt = now;
    }
  }

  // A frame belongs with the sound the card mixed as it was made, and that is heard once the
  // output has played what it holds before it and passed it through its own latency. So while
  // a card plays, each frame waits in a short queue until then, and a loop on the browser's
  // frames (asked for only while frames wait) shows the newest one that is due. Without sound
  // (the virtual clock, no card), and while paused, a frame shows at once. The queue holds at
  // most what 0.6 s brings at the PC's 70 pictures a second (the lead and an output latency of
  // 0.1 s take about 0.28 s; an output far slower than that shows its oldest frames early); its
  // buffers are reused.
  const queueLimit = 42;
  const waiting = [], spare = [];
  let presentAsked = false;
  state.meanPictureDelayMs = 0;
  state.meanPictureLateMs = 0;
  let delays = 0, lates = 0;

  // How long after now the sound mixed so far is heard, in ms; null without a playing output.
  function soundDelayMs() {
    const o = outputs.get(lastOutput);
    if (virtualTime || !o || o.closed || o.paused || control === Pause) return null;
    const held = Math.max(0, o.written - played(o)) / o.rate;
    return (held + o.context.baseLatency + (o.context.outputLatency || 0)) * 1000;
  }

  function showQueued(entry) {
    presentFrame(entry.pixels, entry.palette);
    const late = performance.now() - entry.madeAt;
    lates++;
    state.meanPictureLateMs += (late - state.meanPictureLateMs) / lates;
  }

  // Shows the newest frame due by now (every frame, when all is true) and frees those before it.
  function presentDue(all) {
    const now = performance.now();
    let newest = -1;
    while (newest + 1 < waiting.length && (all || waiting[newest + 1].due <= now)) newest++;
    if (newest < 0) return;
    showQueued(waiting[newest]);
    for (let i = 0; i <= newest; i++) spare.push(waiting.shift());
  }

  function askPresent() {
    if (presentAsked || waiting.length === 0) return;
    presentAsked = true;
    requestAnimationFrame(() => {
      presentAsked = false;
      presentDue(false);
      askPresent();
    });
  }

  function dropQueue() {
    while (waiting.length > 0) spare.push(waiting.shift());
  }

  function showFrame(pixels, palette) {
    pictureTaken();
    const delay = soundDelayMs();
    if (delay === null) {
      dropQueue();
      presentFrame(pixels, palette);
      return;
    }
    delays++;
    state.meanPictureDelayMs += (delay - state.meanPictureDelayMs) / delays;
    if (waiting.length === queueLimit) { // the oldest is nearest its time: it shows now
      showQueued(waiting[0]);
      spare.push(waiting.shift());
    }
    const entry = spare.pop() || { pixels: new Uint8Array(320 * 200), palette: new Uint8Array(768) };
    entry.pixels.set(pixels);
    entry.palette.set(palette);
    entry.madeAt = performance.now();
    entry.due = entry.madeAt + delay;
    waiting.push(entry);
    askPresent();
  }
  state.showFrame = showFrame;

  const textColours = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa',
    '#aa5500', '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff',
    '#ffff55', '#ffffff'];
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
    dropQueue();
    setSourceSize(640, 400);
    for (let i = 0; i < 80 * 25; i++) {
      sourceDraw.drawImage(cell(characters[i], attributes[i]), (i % 80) * 8, Math.floor(i / 80) * 16);
    }
    frame8.stale = false;
    frameInSource = false;
    shownIndexed = false;
    present(false);
    pictureOnScreen();
  }

  // ---- Sound ------------------------------------------------------------------------------

  // The output's side of the ring, on the browser's audio rendering thread: it plays the
  // frames the page sends, in order, at the output's own pace. When it runs dry it plays
  // silence for as long as nothing is there and goes on with the next frames as they come:
  // the play position is the output's clock, so the card skips what fell behind it and the
  // song keeps its time; the card's lead ahead of the position is the cushion, and it is
  // whole again with the card's next turn. Now and then it tells the page how loud it
  // played and how often it ran dry.
  const ringProcessor = `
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
        this.port.onmessage = (e) => {
          for (const chunk of e.data) {
            if (this.queued + chunk[0].length > this.limit) {
              this.overflow += chunk[0].length;
            } else {
              this.chunks.push(chunk);
              this.queued += chunk[0].length;
            }
          }
        };
      }
      process(inputs, outputs) {
        const out = outputs[0], n = out[0].length;
        let i = 0;
        while (i < n && this.chunks.length > 0) {
          const chunk = this.chunks[0];
          const take = Math.min(n - i, chunk[0].length - this.at);
          for (let c = 0; c < out.length; c++) {
            const from = chunk[Math.min(c, chunk.length - 1)].subarray(this.at, this.at + take);
            out[c].set(from, i);
            for (let k = 0; k < take; k++) this.peak = Math.max(this.peak, Math.abs(from[k]));
          }
          i += take;
          this.at += take;
          this.queued -= take;
          if (this.at === chunk[0].length) {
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
        for (let c = 0; c < out.length; c++) out[c].fill(0, i);
        this.sinceReport += n;
        if (this.sinceReport >= this.reportEvery) {
          this.port.postMessage({ peak: this.peak, dropouts: this.dropouts, overflow: this.overflow,
            silentFrames: this.silentFrames });
          this.sinceReport = 0;
        }
        return true;
      }
    }
    registerProcessor('tav-ring', TavRing);
  `;
  let ringUrl = null;

  // Each card's output is an AudioContext of its own at the card's rate: the browser resamples
  // it once, cleanly, to what the device takes. It asks for the output's blocks for playback
  // (in chromium 32 ms at 16,000 Hz, against 10 ms for interaction: the audio threads wake a
  // third as often). The card's play position is what the ring's side has taken, on the
  // context's clock (the frames its renderer has passed, silence included), so the song
  // follows what is heard whatever the output's latency. The card mixes the output's lead
  // (web_audio.cpp, 150 ms) ahead of that, which absorbs a late turn of the program and leaves
  // over 100 ms when a whole block has just been taken.
  state.latencyHint = 'playback';
  const outputs = new Map();
  let nextOutput = 1, lastOutput = 0;
  const sound = { muted: false, volume: 1 };

  function outputGain() {
    return sound.muted ? 0 : sound.volume * sound.volume; // the slider follows loudness
  }

  function audioOpen(rate, channels, bits) {
    if (!window.AudioContext || !window.AudioWorkletNode) return -1;
    let context;
    try {
      context = new AudioContext({ sampleRate: rate, latencyHint: state.latencyHint });
    } catch (error) {
      console.warn('No sound output at ' + rate + ' Hz: ' + error.message);
      return -1;
    }
    const id = nextOutput++;
    lastOutput = id;
    state.outputs.push({ rate, channels, bits });
    const gain = context.createGain();
    gain.gain.value = outputGain();
    gain.connect(context.destination);
    const o = { rate, channels, bits, context, gain, node: null, pending: [], unsent: [], start: 0,
      written: 0, paused: false, closed: false };
    outputs.set(id, o);
    // A data: address, not a blob: one: a page opened from disk has no origin that a blob
    // could belong to.
    if (!ringUrl) ringUrl = 'data:text/javascript;base64,' + btoa(ringProcessor);
    context.audioWorklet.addModule(ringUrl).then(() => {
      if (o.closed) return;
      o.node = new AudioWorkletNode(context, 'tav-ring', { numberOfInputs: 0, numberOfOutputs: 1,
        outputChannelCount: [channels], processorOptions: { limit: rate, reportEvery: Math.round(rate / 4) } });
      o.node.port.onmessage = (e) => {
        state.peak = Math.max(state.peak, e.data.peak);
        state.dropouts = e.data.dropouts;
        state.overflow = e.data.overflow;
        state.silentMs = e.data.silentFrames * 1000 / rate;
        state.outputLatencyMs = (context.baseLatency + (context.outputLatency || 0)) * 1000;
      };
      o.node.connect(gain);
      o.start = context.currentTime;
      post(o, o.pending);
      o.pending = null;
    }, (error) => {
      status.textContent = 'The sound cannot play: ' + error.message;
    });
    watchAudio(o);
    return id;
  }

  // A browser may hold the sound back until the page is clicked; the song waits for it.
  function watchAudio(o) {
    o.context.resume().catch(() => {});
    setTimeout(() => {
      if (!o.closed && o.context.state === 'suspended' && !o.paused) {
        status.textContent = 'The browser holds the sound back: click the page or press a key.';
      }
    }, 1500);
  }
  function resumeHeldAudio() {
    for (const o of outputs.values()) {
      if (!o.paused && o.context.state === 'suspended') {
        o.context.resume().then(() => { if (state.running) status.textContent = ''; }, () => {});
      }
    }
  }
  document.addEventListener('pointerdown', resumeHeldAudio);
  document.addEventListener('keydown', resumeHeldAudio);

  function played(o) {
    if (!o.node) return 0;
    return Math.max(0, Math.floor((o.context.currentTime - o.start) * o.rate));
  }

  // Chunks (each a Float32Array a channel) to the ring, in one message, their buffers handed
  // over.
  function post(o, chunks) {
    o.node.port.postMessage(chunks, chunks.flatMap((chunk) => chunk.map((c) => c.buffer)));
  }

  // What the program wrote in one turn goes to the ring in one message when the turn ends
  // (a message wakes the audio thread), converted from the program's memory through typed
  // views.
  function sendWritten(o) {
    const chunks = o.unsent;
    o.unsent = [];
    if (o.closed || chunks.length === 0) return;
    if (o.node) post(o, chunks);
    else o.pending.push(...chunks);
  }

  function audioWrite(id, heap, at, count) {
    const o = outputs.get(id);
    const samples = count * o.channels;
    const from = o.bits === 8 ? heap.subarray(at, at + samples)
      : at % 2 === 0 ? new Int16Array(heap.buffer, at, samples)
        : new Int16Array(heap.slice(at, at + 2 * samples).buffer);
    const scale = o.bits === 8 ? 1 / 128 : 1 / 32768, zero = o.bits === 8 ? 128 : 0;
    const chunk = [];
    for (let c = 0; c < o.channels; c++) {
      const out = new Float32Array(count);
      for (let i = 0, p = c; i < count; i++, p += o.channels) out[i] = (from[p] - zero) * scale;
      chunk.push(out);
    }
    o.written += count;
    // The longest the program kept the ring waiting: what a late turn of the page cost.
    const now = performance.now();
    if (o.lastWriteAt) state.longestWriteGapMs = Math.max(state.longestWriteGapMs || 0, now - o.lastWriteAt);
    o.lastWriteAt = now;
    if (o.unsent.length === 0) queueMicrotask(() => sendWritten(o));
    o.unsent.push(chunk);
  }

  // The context stops with the PC: its clock, and so the card's play position, stands still.
  function audioPause(id, paused) {
    const o = outputs.get(id);
    o.paused = paused !== 0;
    if (o.paused) {
      presentDue(true); // the picture where the sound stops, at once
      o.context.suspend().catch(() => {});
    } else {
      o.context.resume().catch(() => {});
    }
  }

  // Where the song stands in ms: the frames the card has made (it mixes just ahead of its
  // play position, and the song moves only as it mixes). The trace's times are on the page's
  // clock; this is on the music's.
  function songMs() {
    const o = outputs.get(lastOutput);
    return o ? o.written * 1000 / o.rate : 0;
  }
  state.songMs = songMs;

  function audioClose(id) {
    const o = outputs.get(id);
    o.closed = true;
    if (o.node) o.node.disconnect();
    o.context.close().catch(() => {});
    outputs.delete(id);
  }

  function setSound(change) {
    Object.assign(sound, change);
    for (const o of outputs.values()) o.gain.gain.value = outputGain();
    $('mute').setAttribute('aria-pressed', String(sound.muted || sound.volume === 0));
  }

  // ---- Controls and keys ------------------------------------------------------------------

  // What the running program is asked to do at its next retrace: go on, wait paused, stop, or
  // stop to be run again from another moment.
  const Go = 0, Pause = 1, Stop = 2, Seek = 3;
  let control = Go;

  // ---- Moving through the run -------------------------------------------------------------

  // The PC's time repeats exactly, so a seek runs the demo again from power-on: unseen and
  // unheard up to the moment asked for, then as a run from the start shows it there. Scene
  // starts and the song's end are learned from the trace; those of the build's own run stand
  // in until a run shows them.
  const scenes = new Map(); // scene number -> ms of the PC's time
  const seen = new Set(); // scenes whose start a run has shown
  let songEndMs = 0;
  let scene = 0; // the scene that runs
  let nextStart = null; // where the run that ends now is to start again

  function learnTrace(line, fromBuild) {
    const m = /^(scene|end) (\d+)(?: (\d+))?/.exec(line);
    if (!m) return;
    if (m[1] === 'end') {
      // A run that a seek or Stop ended did not reach the song's end.
      if (fromBuild || control === Go || control === Pause) songEndMs = Number(m[2]);
    } else if (fromBuild) {
      if (!seen.has(Number(m[2]))) scenes.set(Number(m[2]), Number(m[3]));
    } else {
      scene = Number(m[2]);
      seen.add(scene);
      scenes.set(scene, Number(m[3]));
    }
    drawMarks();
  }

  function drawMarks() {
    const marks = $('marks');
    if (!marks || !songEndMs) return;
    marks.textContent = '';
    for (const [n, ms] of scenes) {
      const mark = document.createElement('span');
      mark.style.left = (100 * ms / songEndMs) + '%';
      mark.title = 'Scene ' + n;
      marks.appendChild(mark);
    }
    $('seek').max = String(songEndMs / 1000);
  }

  // Runs the demo again to ms (or to the start of scene n when its time is not known yet),
  // paused there if it is paused now.
  function seekTo(ms, n) {
    if (state.running !== 'demo' || control === Stop) return;
    const paused = control === Pause || (control === Seek && nextStart.paused);
    nextStart = { ms: Math.max(0, ms), scene: n || 0, paused, seek: true };
    state.seekAt = performance.now();
    state.seekShownAt = 0;
    control = Seek;
  }

  // To the first retrace of a scene: the run goes live once the scene has started.
  function seekScene(step) {
    if (step > 0 && scene >= 6) return;
    seekTo(0, Math.min(6, Math.max(1, scene + step)));
  }

  // Where a seek by a time goes from: the moment a seek asked for already, if one is under way.
  function here() {
    return control === Seek ? nextStart.ms : state.atMs;
  }

  // A paused moment is in the page's address, to be shared; a link with #t=SECONDS opens there.
  function followAddress() {
    const keep = state.running === 'demo' && control === Pause;
    const hash = keep ? '#t=' + (state.atMs / 1000).toFixed(3) : '';
    if (location.hash !== hash) history.replaceState(null, '', hash || location.pathname + location.search);
  }

  function startFromAddress() {
    const m = /^#t=(\d+(?:\.\d+)?)$/.exec(location.hash);
    return m ? { ms: Number(m[1]) * 1000, scene: 0, paused: false } : null;
  }

  function togglePause() {
    if (state.running !== 'demo' || control === Stop || control === Seek) return;
    control = control === Pause ? Go : Pause;
    $('pause').innerHTML = control === Pause ? '&#9654;' : '&#10074;&#10074;';
    followAddress();
    showBar();
  }

  function stopRun() {
    if (state.running === 'demo') control = Stop;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // The bar shows while the pointer moves or a finger touches, and while paused. Its time
  // follows the run only while it shows: a change to a hidden bar still costs the browser a
  // new layout and paint.
  let barTimer = 0, timeTimer = 0;
  const barShown = () => !frame.classList.contains('quiet') && !frame.classList.contains('poster');
  function showBar() {
    frame.classList.remove('quiet');
    clearTimeout(barTimer);
    barTimer = setTimeout(() => {
      if (state.running && control !== Pause) frame.classList.add('quiet');
    }, 2500);
    showTime();
    if (!timeTimer) {
      timeTimer = setInterval(() => {
        if (barShown()) {
          showTime();
        } else {
          clearInterval(timeTimer);
          timeTimer = 0;
        }
      }, 250);
    }
  }
  frame.addEventListener('pointermove', showBar);
  frame.addEventListener('pointerdown', showBar);

  const biosKeys = { ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
    Enter: 0x1C0D, Escape: 0x011B, Tab: 0x0F09, Backspace: 0x0E08 };
  const keys = []; // for the setup program, in BIOS codes

  // Every key of the page, from the keyboard or the on-screen keys. True when it was used.
  function onKey(key, repeat) {
    if (key === 'F11') {
      toggleFullscreen();
      return true;
    }
    if (state.running === 'setup') {
      let code = biosKeys[key];
      if (code === undefined && key.length === 1 && key.charCodeAt(0) < 0x80) {
        code = 0x10000 + key.charCodeAt(0);
      }
      if (code === undefined) return false;
      keys.push(code);
      return true;
    }
    if (state.running === 'demo') {
      if (key === 'Escape') stopRun();
      else if (repeat) return false;
      else if (key === 'p' || key === 'P' || key === ' ' || key === 'Pause') togglePause();
      else if (key === 'm' || key === 'M') setSound({ muted: !sound.muted });
      else if (key === 'ArrowLeft') seekTo(here() - 10000);
      else if (key === 'ArrowRight') seekTo(here() + 10000);
      else if (key === 'PageUp') seekScene(-1);
      else if (key === 'PageDown') seekScene(1);
      else if (key === 'Home') seekTo(0);
      else if (key === '.' && control === Pause) seekTo(state.atMs + 1); // the next retrace
      else return false;
      showBar();
      return true;
    }
    if ((key === ' ' || key === 'Enter') && !repeat && !$('play').disabled) {
      startRun('demo');
      return true;
    }
    return false;
  }

  document.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    // A focused button or slider takes its own keys while nothing runs.
    const focus = document.activeElement;
    if (!state.running && focus && /^(BUTTON|INPUT)$/.test(focus.tagName) && e.key !== 'F11') return;
    if (onKey(e.key, e.repeat)) e.preventDefault();
  });
  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      onKey(button.dataset.key, false);
    });
  }

  $('play').addEventListener('click', () => startRun('demo', startFromAddress()));
  // The bar follows the run except while it is held; let go, it seeks there.
  $('seek').addEventListener('change', (e) => {
    e.target.blur();
    seekTo(Number(e.target.value) * 1000);
  });
  $('setup').addEventListener('click', () => startRun('setup'));
  $('pause').addEventListener('click', togglePause);
  $('stop').addEventListener('click', stopRun);
  $('mute').addEventListener('click', () => setSound({ muted: !sound.muted }));
  $('volume').addEventListener('input', (e) => setSound({ volume: Number(e.target.value), muted: false }));
  $('fullscreen').addEventListener('click', toggleFullscreen);

  // The time into the run, the PC's, as the demo shows it; only what changed is written.
  function showTime() {
    const seconds = Math.floor(state.atMs / 1000);
    const clock = (s) => Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
    const text = state.running === 'demo'
      ? clock(seconds) + (songEndMs ? ' / ' + clock(Math.round(songEndMs / 1000)) : '') : '';
    const time = $('time'), bar = $('seek'), value = state.atMs / 1000;
    if (time.textContent !== text) time.textContent = text;
    if (document.activeElement !== bar && Math.abs(Number(bar.value) - value) >= 0.005) {
      bar.value = String(value);
    }
  }

  // Where the run stands, at each retrace it shows.
  function at(ms) {
    state.atMs = ms;
    if (control === Pause) followAddress();
  }

  // ---- Runs -------------------------------------------------------------------------------

  const page = {
    showFrame, showText, audioOpen, audioWrite, audioClose, audioPause,
    wantsPicture: () => !pictureShown,
    audioPlayed: (id) => played(outputs.get(id)),
    pollKey: () => (keys.length ? keys.shift() : -1),
    control: () => control,
    woke: () => { state.wakes++; },
    at,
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

  // Runs a program ('demo' or 'setup') from power-on in a fresh instance of the module; the
  // demo shown from start ({ ms, scene, paused }) when given.
  async function startRun(program, start) {
    if (state.running) return;
    state.running = program;
    control = start && start.paused ? Pause : Go;
    if (program === 'setup') seen.clear(); // the card may change, and the times with it
    if (start) state.atMs = start.scene ? scenes.get(start.scene) || state.atMs : start.ms;
    $('pause').innerHTML = control === Pause ? '&#9654;' : '&#10074;&#10074;';
    if (document.activeElement) document.activeElement.blur();
    frame.classList.remove('poster', 'ended');
    frame.classList.toggle('setup', program === 'setup');
    document.body.classList.toggle('keys', program === 'setup' &&
      (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches));
    if (!start || !start.seek) {
      status.textContent = program === 'demo' ? 'Starting the demo...' : 'Starting the setup...';
    }
    showBar();
    let output = '';
    try {
      if (program === 'demo' && !(start && start.seek)) {
        state.clickAt = performance.now();
        state.firstPictureAt = 0;
      }
      const [module, files] = await Promise.all([compiled, data]);
      let line = [];
      const config = {
        page,
        instantiateWasm: (imports, done) => {
          WebAssembly.instantiate(module, imports).then((instance) => done(instance));
          return {};
        },
        print: (text) => console.log(text),
        printErr: (text) => {
          if (/^(scene|end) /.test(text)) {
            state.trace.push({ line: text, songMs: songMs() });
            learnTrace(text, false);
          }
          console.log(text);
        },
        // The program's standard output, in code page 437: onto its text screen, and logged.
        stdout: (c) => {
          if (c === null) return;
          const b = c & 0xFF;
          config._WebConsoleByte(b);
          if (b === 10) {
            output = String.fromCodePoint(...line);
            console.log(output);
            line = [];
          } else if (b !== 13) {
            line.push(config._WebCp437ToUnicode(b));
          }
        },
        preRun: [() => mountStorage(config, program === 'demo' ? files : [])],
      };
      const instance = await createTavPc(config);
      status.textContent = '';
      const exitStatus = await instance.ccall('WebRun', 'number',
        ['number', 'number', 'number', 'number'], [program === 'demo' ? 0 : 1, virtualTime ? 1 : 0,
          start ? start.ms : 0, start ? start.scene : 0], { async: true });
      if (line.length) {
        output = String.fromCodePoint(...line);
        console.log(output);
      }
      if (program === 'setup') await saveStorage(instance);
      if (control === Seek) return; // the run goes on from the new moment (finally, below)
      state.ended.push({ program, status: exitStatus });
      console.log(program + ' ended with status ' + exitStatus);
      status.textContent = program === 'setup'
        ? 'Setup ended' + (output ? ': ' + output.trim() : '') + (exitStatus !== 0 ? ' (status ' + exitStatus + ')' : '')
        : exitStatus === 0 ? '' : 'The demo ended with status ' + exitStatus + '.';
    } catch (error) {
      status.textContent = 'The ' + program + ' failed: ' + error.message;
      console.error(error);
    } finally {
      dropQueue();
      const stopped = control === Stop;
      const again = control === Seek ? nextStart : null;
      nextStart = null;
      state.running = null;
      control = Go;
      if (again) {
        scene = 0;
        startRun('demo', again);
        return;
      }
      followAddress();
      document.body.classList.remove('keys');
      if (stopped) {
        showPoster();
      } else {
        frame.classList.add('poster', 'ended');
      }
      showTime();
    }
  }
  state.startRun = startRun;
})();
