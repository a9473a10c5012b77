// The display drawn by WebGL 2, where the browser runs it on a GPU: the 8-bit frame and its
// palette go up as textures and one pass of a shader looks up the colours and scales.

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
export function createWebglScreen(target, onlyFast) {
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
