/*
 * Builds the 256-entry, 768-byte palette in memory. Single colours are set directly, while ramps
 * are interpolated between key colours first; both go through one setter that rounds every
 * component to a multiple of 4. Later writes would replace earlier ones, but the index ranges do
 * not overlap, so the order of the fills is free.
 */
#include "tools/mkassets/art_palette.h"

#include <vector>

namespace {

struct Key {
    int R, G, B;
};

// Stores a component so that its top 6 bits are what the DAC gets: a multiple of 4.
byte Component(int v) {
    const int c = v < 0 ? 0 : (v > 252 ? 252 : v);
    // Adding 2 before the division rounds to the nearest multiple of 4: 150 becomes 152, and 255,
    // clamped to 252, stays 252.
    return static_cast<byte>((c + 2) / 4 * 4);
}

void SetEntry(Palette& pal, int index, int r, int g, int b) {
    pal[static_cast<std::size_t>(index) * 3] = Component(r);
    pal[static_cast<std::size_t>(index) * 3 + 1] = Component(g);
    pal[static_cast<std::size_t>(index) * 3 + 2] = Component(b);
}

// Spreads the keys evenly over the ramp and interpolates linearly between them.
void FillRamp(Palette& pal, Ramp r, const std::vector<Key>& keys) {
    // Needs at least two keys and a ramp of at least two entries, or the divisor below is zero.
    const int Segments = static_cast<int>(keys.size()) - 1;
    for (int i = 0; i < r.Count; ++i) {
        const int Pos = i * Segments * 256 / (r.Count - 1); // 8.8 fixed point along the keys
        // The last entry lands exactly on the last key, so k is held one back to keep k + 1 in
        // range. With 6 keys and 32 entries, i = 31 gives Pos 1280, k 4 and f 256, which yields
        // the last key unchanged.
        const int k = Pos / 256 < Segments ? Pos / 256 : Segments - 1;
        const int f = Pos - k * 256;
        const Key& a = keys[static_cast<std::size_t>(k)];
        const Key& b = keys[static_cast<std::size_t>(k) + 1];
        SetEntry(pal, r.First + i, a.R + (b.R - a.R) * f / 256, a.G + (b.G - a.G) * f / 256,
                 a.B + (b.B - a.B) * f / 256);
    }
}

} // namespace

Palette DemoPalette() {
    // Zero-filled, which is what makes entry 0 black: nothing below sets it.
    Palette Pal{};
    SetEntry(Pal, CubeColour, 150, 255, 255);
    SetEntry(Pal, White, 255, 255, 255);
    SetEntry(Pal, Red, 255, 40, 40);
    SetEntry(Pal, 13, 255, 220, 120);
    SetEntry(Pal, 14, 60, 255, 120);
    SetEntry(Pal, Pink, 255, 120, 220);
    FillRamp(Pal, TextRamp,
             {{40, 8, 60}, {130, 20, 110}, {230, 70, 80}, {255, 170, 60}, {255, 250, 190}});
    FillRamp(
        Pal, Night,
        {{0, 0, 0}, {4, 8, 40}, {20, 40, 110}, {60, 110, 200}, {170, 210, 255}, {255, 255, 255}});
    FillRamp(Pal, Leaf, {{0, 12, 4}, {10, 50, 20}, {40, 110, 30}, {120, 180, 40}, {220, 240, 120}});
    FillRamp(
        Pal, Gold,
        {{16, 6, 0}, {80, 30, 8}, {180, 80, 16}, {240, 160, 40}, {255, 230, 120}, {255, 255, 230}});
    FillRamp(Pal, Rose,
             {{8, 0, 16},
              {50, 10, 70},
              {130, 30, 140},
              {220, 80, 170},
              {255, 170, 210},
              {255, 250, 250}});
    FillRamp(Pal, Grey, {{0, 0, 0}, {255, 255, 255}});
    FillRamp(Pal, Dusk,
             {{8, 10, 40},
              {50, 30, 100},
              {140, 50, 120},
              {230, 90, 90},
              {255, 160, 70},
              {255, 235, 160}});
    FillRamp(Pal, Teal,
             {{0, 10, 14}, {0, 50, 70}, {20, 130, 150}, {90, 220, 220}, {240, 255, 255}});
    // Entries 1 to 9 are a short grey run for outlines and shadows.
    for (int i = 1; i <= 9; ++i)
        SetEntry(Pal, i, i * 12, i * 12, i * 14);
    return Pal;
}
