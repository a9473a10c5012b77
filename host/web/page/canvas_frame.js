// The frame for the 2D canvas: the 8-bit frame through its palette into RGBA, and the part
// of it that a new frame changes, so that only that part is drawn again.

export const wholeFrame = Object.freeze({ x: 0, y: 0, width: 320, height: 200 });

// The RGBA picture of a frame and the colours of its palette as RGBA words, reused.
export function createRgbaFrame() {
  const rgba = new Uint32Array(320 * 200);
  return { rgba, colours: new Uint32Array(256), image: new ImageData(new Uint8ClampedArray(rgba.buffer), 320, 200) };
}

// Brings the rectangle rect of r.image up to the frame ({ pixels, palette }).
export function paintRgba(r, frame, rect) {
  for (let i = 0; i < 256; i++) { // little-endian: red, green, blue, then opaque
    const c = frame.palette;
    r.colours[i] = 0xFF000000 | c[3 * i] | c[3 * i + 1] << 8 | c[3 * i + 2] << 16;
  }
  for (let y = rect.y; y < rect.y + rect.height; y++) {
    for (let i = y * 320 + rect.x, end = i + rect.width; i < end; i++) r.rgba[i] = r.colours[frame.pixels[i]];
  }
}

// The smallest rectangle holding every pixel in which pixels differ from the frame old
// ({ pixels, palette }), null when none does; the whole frame when the palette differs.
export function changedRect(old, pixels, palette) {
  for (let i = 0; i < 768; i++) if (palette[i] !== old.palette[i]) return wholeFrame;
  const was = old.pixels;
  const rowDiffers = (y) => {
    for (let i = y * 320, end = i + 320; i < end; i++) if (pixels[i] !== was[i]) return true;
    return false;
  };
  let top = 0, bottom = 200;
  while (top < 200 && !rowDiffers(top)) top++;
  if (top === 200) return null;
  while (!rowDiffers(bottom - 1)) bottom--;
  let left = 320, right = 0;
  for (let y = top; y < bottom; y++) {
    for (let x = 0, i = y * 320; x < left; x++, i++) if (pixels[i] !== was[i]) left = x;
    for (let x = 319, i = y * 320 + 319; x >= right; x--, i--) if (pixels[i] !== was[i]) right = x + 1;
  }
  return { x: left, y: top, width: right - left, height: bottom - top };
}
