// The title picture: "TAV" in bevelled gold with a pink glow, over a striped sunset and a grid
// floor that runs to the horizon under a starry sky.
#include "pc/font.h"
#include "tools/mkassets/art_noise.h"
#include "tools/mkassets/art_scenes.h"

#include <cmath>

namespace {

constexpr int W = 320;
constexpr int H = 200;
constexpr int Horizon = 136;
constexpr int Scale = 9;
constexpr int LogoX = 56;
constexpr int LogoY = 16;
constexpr char LogoText[] = "TAV";

bool GlyphBit(int code, int col, int row) {
    if (col < 0 || col > 7 || row < 0 || row > 7)
        return false;
    return (BiosFont[code * 8 + row] >> (7 - col)) & 1;
}

// Whether (x, y) lies on one of the logo's font pixels, each Scale pixels square.
bool LogoBlock(int x, int y) {
    if (x < LogoX || y < LogoY)
        return false;
    const int Col = (x - LogoX) / Scale;
    const int Letter = Col / 8;
    return Letter <= 2 && GlyphBit(LogoText[Letter], Col % 8, (y - LogoY) / Scale);
}

byte Sky(int x, int y) {
    const double t = static_cast<double>(y) / Horizon;
    const double Neb = Fbm(x / 60.0, y / 40.0, 5, 71);
    const double Pink = Clamp01((Neb - 0.45) * 2.5) * (0.4 + 0.6 * t);
    const double Star = Hash01(x, y, 5);
    if (Star > 0.9965 - 0.004 * (1 - t))
        return Shade(Night, 0.6 + (Star - 0.99) * 40, x, y);
    return Mix(Night, 0.08 + 0.22 * t * t, Rose, 0.12 + 0.25 * Pink + 0.15 * t, Pink * 1.6, x, y);
}

// The sun: a disc half sunk into the horizon, orange at the top to rose at the bottom, cut by
// horizontal gaps that widen toward the horizon.
bool Sun(int x, int y, byte& out) {
    const double dx = x - 160.0;
    const double dy = y - (Horizon - 4.0);
    const double R = 58.0;
    if (dx * dx + dy * dy > R * R || y >= Horizon)
        return false;
    const double v = (y - (Horizon - 4.0 - R)) / R; // 0 at the top, 1 at the horizon
    if (v > 0.45) {
        const double Period = 9.0;
        const double Gap = (v - 0.45) * 11.0;
        if (std::fmod(Horizon - y, Period) < Gap)
            return false;
    }
    out = Shade(Dusk, 0.98 - 0.62 * v, x, y);
    return true;
}

byte Floor(int x, int y) {
    const double d = y - Horizon + 1.0; // rows below the horizon
    const double z = 40.0 / d;          // depth of the row
    const double u = (x - 160.0) * z / 40.0;
    const double Glow = Clamp01(1.0 - d / 30.0);
    // The sun's reflection lies on the floor between the lines.
    const double Refl = Clamp01(1.0 - std::fabs(x - 160.0) / 52.0) * Clamp01(1.0 - d / 40.0);
    const byte Ground = Mix(Night, 0.05 + 0.1 * Glow, Dusk, 0.3 + 0.3 * Refl, Refl * 0.8, x, y);
    // Near the horizon the lines would crowd into a band: they fade into a pink haze.
    const double Haze = Clamp01(1.0 - (d - 2.0) / 10.0);
    // Lines across the view, every 4 units of depth, and lines toward the vanishing point.
    const double Across = std::fabs(z / 4.0 - std::floor(z / 4.0 + 0.5)) * 4.0 / z * d;
    const double Along = std::fabs(u - std::floor(u + 0.5)) * d;
    const bool OnLine = Across < 0.5 + d / 60.0 || Along < 0.5 + d / 50.0;
    const double Fade = Clamp01(d / 64.0);
    if (OnLine && Haze < Bayer(x, y))
        return Shade(Rose, 0.5 + 0.3 * Fade + 0.2 * Glow, x, y);
    return Mix(RampOf(Ground), LevelOf(Ground), Rose, 0.4 + 0.2 * Haze, Haze * 0.9, x, y);
}

} // namespace

Canvas DrawTitle() {
    Canvas c = NewCanvas(W, H);
    // The font pixels, blurred and cut at half height: the logo with its corners rounded.
    std::vector<double> Blocks(static_cast<std::size_t>(W * H), 0.0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            Blocks[static_cast<std::size_t>(y * W + x)] = LogoBlock(x, y) ? 1.0 : 0.0;
    const std::vector<double> Field = Blur(Blur(Blocks, W, H, 3), W, H, 3);
    std::vector<double> Mask(Field.size(), 0.0);
    for (std::size_t i = 0; i < Mask.size(); ++i)
        Mask[i] = Field[i] >= 0.5 ? 1.0 : 0.0;
    const std::vector<double> GlowField = Blur(Blur(Mask, W, H, 6), W, H, 6);
    const std::vector<double> Soft = Blur(Mask, W, H, 3);
    auto At = [&Soft](int x, int y) {
        x = x < 0 ? 0 : (x >= W ? W - 1 : x);
        y = y < 0 ? 0 : (y >= H ? H - 1 : y);
        return Soft[static_cast<std::size_t>(y * W + x)];
    };

    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            byte Px = 0;
            if (y >= Horizon)
                Px = Floor(x, y);
            else if (!Sun(x, y, Px))
                Px = Sky(x, y);
            const double f = Field[static_cast<std::size_t>(y * W + x)];
            const double g = GlowField[static_cast<std::size_t>(y * W + x)];
            if (f >= 0.5) {
                // Bevel: where the softened edge slopes toward the light (upper left) it shines.
                const double sx = At(x + 1, y) - At(x - 1, y);
                const double sy = At(x, y + 1) - At(x, y - 1);
                const double Light = -(sx + sy) * 2.5;
                const double v = static_cast<double>(y - LogoY) / (7 * Scale);
                Px = Shade(Gold, 0.95 - 0.5 * v + Light, x, y);
            } else if (f >= 0.36) {
                Px = Outline;
            } else if (g > 0.02) {
                Px = Mix(RampOf(Px), LevelOf(Px), Rose, 0.35 + g * 0.9, g * 2.2, x, y);
            }
            Plot(c, x, y, Px);
        }
    return c;
}
