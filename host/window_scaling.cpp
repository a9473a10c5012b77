#include "host/window_scaling.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int SourceWidth = 320;
constexpr int SourceHeight = 200;

// Each 8-bit channel of a and b mixed, b weighing w of 256.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 256 - w;
    const std::uint32_t even = ((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8;
    const std::uint32_t odd = ((a >> 8 & 0x00FF00FFu) * v + (b >> 8 & 0x00FF00FFu) * w) >> 8;
    return (even & 0x00FF00FFu) | (odd & 0x00FF00FFu) << 8;
}

} // namespace

PictureRect PictureRectFor(int width, int height, Scaling scaling, bool aspect) {
    const int shapeW = SourceWidth;
    const int shapeH = aspect ? 240 : SourceHeight;
    if (scaling == Scaling::Integer) {
        const int k = std::min(width / shapeW, height / shapeH);
        if (k >= 1)
            return {(width - k * shapeW) / 2, (height - k * shapeH) / 2, k * shapeW, k * shapeH};
    }
    PictureRect r{0, 0, width, height};
    if (std::int64_t{width} * shapeH > std::int64_t{height} * shapeW)
        r.W = static_cast<int>(std::int64_t{height} * shapeW / shapeH);
    else
        r.H = static_cast<int>(std::int64_t{width} * shapeH / shapeW);
    r.W = std::max(r.W, 1);
    r.H = std::max(r.H, 1);
    r.X = (width - r.W) / 2;
    r.Y = (height - r.H) / 2;
    return r;
}

AxisMap MapAxis(int source, int output, bool sharp) {
    AxisMap m;
    m.From.resize(static_cast<std::size_t>(output));
    m.Weight.assign(static_cast<std::size_t>(output), 0);
    const int k = sharp ? std::max(1, output / source) : 1;
    for (int i = 0; i < output; i++) {
        const auto n = static_cast<std::size_t>(i);
        // The output pixel's centre in source pixels, times 2 * output to stay whole.
        const std::int64_t centre = std::int64_t{2 * i + 1} * source;
        if (!sharp) {
            m.From[n] = static_cast<int>(centre / (2 * output));
            continue;
        }
        // In the enlarged picture (k texels a source pixel) linear scaling mixes texel t and
        // t + 1, where t + 1/2 <= position < t + 3/2.
        const std::int64_t scale = std::int64_t{2} * output; // texel units times this
        const std::int64_t pos = centre * k - output;        // (position - 1/2) * scale
        if (pos < 0) {
            m.From[n] = 0;
            continue;
        }
        const std::int64_t t = pos / scale;
        const std::int64_t frac = pos % scale;
        const auto a = static_cast<int>(t / k);
        const int b = std::min(static_cast<int>((t + 1) / k), source - 1);
        m.From[n] = a;
        if (b != a)
            m.Weight[n] = static_cast<std::uint16_t>((frac * 256 + scale / 2) / scale);
    }
    return m;
}

void ScaleFrame(const byte* frame, const std::uint32_t* colours, std::uint32_t* dest, int pitch,
                const PictureRect& rect, Scaling scaling, Scaler& scaler) {
    const bool sharp = scaling != Scaling::Nearest;
    if (scaler.Rect.W != rect.W || scaler.Rect.H != rect.H || scaler.Mode != scaling ||
        scaler.X.From.empty()) {
        scaler.X = MapAxis(SourceWidth, rect.W, sharp);
        scaler.Y = MapAxis(SourceHeight, rect.H, sharp);
        scaler.Lines.resize(std::size_t{SourceHeight} * static_cast<std::size_t>(rect.W));
    }
    scaler.Rect = rect;
    scaler.Mode = scaling;
    const auto width = static_cast<std::size_t>(rect.W);
    for (int s = 0; s < SourceHeight; s++) {
        const byte* row = frame + s * SourceWidth;
        std::uint32_t* line = scaler.Lines.data() + static_cast<std::size_t>(s) * width;
        for (std::size_t x = 0; x < width; x++) {
            const int from = scaler.X.From[x];
            const std::uint32_t a = colours[row[from]];
            const std::uint16_t w = scaler.X.Weight[x];
            line[x] = w == 0 ? a : Blend(a, colours[row[from + 1]], w);
        }
    }
    for (int y = 0; y < rect.H; y++) {
        const auto n = static_cast<std::size_t>(y);
        std::uint32_t* out = dest + static_cast<std::ptrdiff_t>(rect.Y + y) * pitch +
                             static_cast<std::ptrdiff_t>(rect.X);
        const std::uint32_t* a =
            scaler.Lines.data() + static_cast<std::size_t>(scaler.Y.From[n]) * width;
        const std::uint16_t w = scaler.Y.Weight[n];
        if (w == 0) {
            std::memcpy(out, a, width * sizeof *out);
        } else {
            const std::uint32_t* b = a + width;
            for (std::size_t x = 0; x < width; x++)
                out[x] = Blend(a[x], b[x], w);
        }
    }
}
