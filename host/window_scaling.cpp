/*
 * Turns a 320x200 frame of palette indices into 32-bit pixels in a rectangle of the window.
 * ScaleFrame works in two passes: it widens the needed source rows into Scaler.Lines, then copies
 * or blends those lines downwards into dest, and the crt mode shades the result in place. MapAxis
 * says for each output pixel which source pixel it shows and how much of the next one is mixed in,
 * in 256ths. These maps and the shade table stay in the Scaler until the size or mode changes.
 * ChangedBox finds the part of a frame that differs, so that only that part need be drawn.
 */
#include "host/window_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int SourceWidth = 320;
constexpr int SourceHeight = 200;

// Each 8-bit channel of a and b mixed, b weighing w of 256.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // Two channels are mixed in one multiplication, 16 bits apart. The weights add up to 256, so a
    // sum is at most 255 * 256 = 65280 and does not spill into its neighbour. Mixing 0 and 255
    // with w = 128 gives 127.
    const std::uint32_t v = 256 - w;
    const std::uint32_t even = ((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8;
    const std::uint32_t odd = ((a >> 8 & 0x00FF00FFu) * v + (b >> 8 & 0x00FF00FFu) * w) >> 8;
    return (even & 0x00FF00FFu) | (odd & 0x00FF00FFu) << 8;
}

// The crt look over output rows [y0, y1) and columns [x0, x1) of the rect.
void ShadeRows(std::uint32_t* dest, int pitch, const PictureRect& rect, const Scaler& scaler,
               std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1) {
    for (std::size_t n = y0; n < y1; n++) {
        std::uint32_t* out = dest + static_cast<std::ptrdiff_t>(rect.Y) * pitch +
                             static_cast<std::ptrdiff_t>(n) * pitch +
                             static_cast<std::ptrdiff_t>(rect.X);
        const std::uint16_t* gains = scaler.Shade.data() + n * 9;
        // The stripes count from the rectangle's left edge, not from x0, so a partial redraw
        // continues the pattern already on screen.
        std::size_t column = x0 % 3;
        for (std::size_t x = x0; x < x1; x++) {
            const std::uint16_t* g = gains + column * 3;
            const std::uint32_t p = out[x];
            // Gains are in 256ths and can exceed 256: 255 at a gain of 307 would give 305, hence
            // the cap.
            const std::uint32_t l0 = std::min<std::uint32_t>((p & 0xFF) * g[0] >> 8, 255);
            const std::uint32_t l1 = std::min<std::uint32_t>((p >> 8 & 0xFF) * g[1] >> 8, 255);
            const std::uint32_t l2 = std::min<std::uint32_t>((p >> 16 & 0xFF) * g[2] >> 8, 255);
            out[x] = (p & 0xFF000000u) | l2 << 16 | l1 << 8 | l0;
            column = column == 2 ? 0 : column + 1;
        }
    }
}

} // namespace

Scaling NextScaling(Scaling mode) {
    switch (mode) {
    case Scaling::Sharp:
        return Scaling::Integer;
    case Scaling::Integer:
        return Scaling::Nearest;
    case Scaling::Nearest:
        return Scaling::Crt;
    case Scaling::Crt:
        break;
    }
    return Scaling::Sharp;
}

std::vector<std::uint16_t> CrtShade(int width, int height) {
    // Scanlines: by the distance d from a source row's middle (0) to its edge (1), 1 - d^2 / 2,
    // scaled to average 1 over the picture's rows.
    std::vector<double> rows(static_cast<std::size_t>(height), 1.0);
    if (height >= 2 * SourceHeight) {
        double sum = 0;
        for (int n = 0; n < height; n++) {
            // With 600 rows each source row covers three, at 1/6, 1/2 and 5/6 of its height: d is
            // 2/3, 0 and 2/3, the brightness 0.78, 1 and 0.78. Scaled to average 1 that is 0.91,
            // 1.17 and 0.91.
            const double at = (n + 0.5) * SourceHeight / height;
            const double d = std::abs(2 * (at - std::floor(at)) - 1);
            rows[static_cast<std::size_t>(n)] = 1 - d * d / 2;
            sum += rows[static_cast<std::size_t>(n)];
        }
        for (double& r : rows)
            r *= height / sum;
    }
    const bool mask = width >= 2 * SourceWidth;
    std::vector<std::uint16_t> shade(static_cast<std::size_t>(height) * 9);
    for (std::size_t n = 0; n < rows.size(); n++)
        for (std::size_t column = 0; column < 3; column++)
            for (std::size_t lane = 0; lane < 3; lane++) {
                // Each output column favours one channel. Over three columns a channel gets 1.2 +
                // 0.9 + 0.9 = 3, so the mask keeps the average brightness.
                const double m = !mask ? 1.0 : lane == column ? 1.2 : 0.9;
                shade[n * 9 + column * 3 + lane] =
                    static_cast<std::uint16_t>(std::lround(256 * rows[n] * m));
            }
    return shade;
}

SourceBox ChangedBox(const byte* before, const byte* after) {
    // The box starts inside out, so the first row that differs sets all four sides. X1 still 0 at
    // the end means that the frames are equal. X1 and Y1 lie one past the last change.
    SourceBox box{SourceWidth, SourceHeight, 0, 0};
    for (int y = 0; y < SourceHeight; y++) {
        const byte* a = before + y * SourceWidth;
        const byte* b = after + y * SourceWidth;
        if (std::memcmp(a, b, SourceWidth) == 0)
            continue;
        int first = 0, last = SourceWidth - 1;
        // Neither search needs a bound: memcmp has just found a difference in this row.
        while (a[first] == b[first])
            first++;
        while (a[last] == b[last])
            last--;
        box.X0 = std::min(box.X0, first);
        box.X1 = std::max(box.X1, last + 1);
        box.Y0 = std::min(box.Y0, y);
        box.Y1 = y + 1;
    }
    if (box.X1 == 0)
        return {0, 0, 0, 0};
    return box;
}

PictureRect PictureRectFor(int width, int height, Scaling scaling, bool aspect) {
    const int shapeW = SourceWidth;
    const int shapeH = aspect ? 240 : SourceHeight;
    if (scaling == Scaling::Integer) {
        // Every source row exactly k rows high; the width follows the shape, 4/3 of the
        // height with aspect (rounded), k times 320 without.
        const auto widthFor = [&](int k) { return aspect ? (800 * k + 1) / 3 : k * shapeW; };
        int k = height / SourceHeight;
        while (k >= 1 && widthFor(k) > width)
            k--;
        // In a 1000x700 window with aspect, k is 3 and the picture 800x600 at (100, 50). When not
        // even k = 1 fits, the general fit below is used.
        if (k >= 1) {
            const int w = widthFor(k), h = k * SourceHeight;
            return {(width - w) / 2, (height - h) / 2, w, h};
        }
    }
    PictureRect r{0, 0, width, height};
    // Comparing cross products avoids fractions. For 1920x1080 at 4:3, 460800 > 345600, so the
    // window is too wide: the picture becomes 1440 wide and starts at x = 240.
    if (std::int64_t{width} * shapeH > std::int64_t{height} * shapeW)
        r.W = static_cast<int>(std::int64_t{height} * shapeW / shapeH);
    else
        r.H = static_cast<int>(std::int64_t{width} * shapeH / shapeW);
    // A tiny window still gets one pixel each way, so MapAxis does not divide by an output of 0.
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
        // For 320 to 800, k is 2 and scale 1600. Output pixel 2 has centre 1600 and pos 2400, so t
        // = 1 and frac = 800: it lies between the second texel of source pixel 0 and the first of
        // pixel 1, and gets weight 128.
        const auto a = static_cast<int>(t / k);
        // At the far edge b is held to the last source pixel and equals a, so the weight stays 0.
        // ScaleFrame reads the pixel after From only where the weight is not 0, and so stays
        // inside the frame.
        const int b = std::min(static_cast<int>((t + 1) / k), source - 1);
        m.From[n] = a;
        if (b != a)
            m.Weight[n] = static_cast<std::uint16_t>((frac * 256 + scale / 2) / scale);
    }
    return m;
}

namespace {

// The output pixels [first, last) of an axis that show any of source pixels [s0, s1).
void OutputSpan(const AxisMap& m, int s0, int s1, std::size_t& first, std::size_t& last) {
    // A pixel with a weight also shows the source pixel after From, so the start test counts that
    // one too. Both searches rely on From not decreasing. An empty part, s0 = s1 = 0, gives an
    // empty span.
    const std::size_t n = m.From.size();
    first = 0;
    while (first < n && m.From[first] + (m.Weight[first] > 0 ? 1 : 0) < s0)
        first++;
    last = first;
    while (last < n && m.From[last] < s1)
        last++;
}

} // namespace

PictureRect ScaleFrame(const byte* frame, const std::uint32_t* colours, std::uint32_t* dest,
                       int pitch, const PictureRect& rect, Scaling scaling, Scaler& scaler,
                       const SourceBox& part) {
    const bool sharp = scaling != Scaling::Nearest;
    // The maps depend on the size and mode alone, so a rectangle that merely moves keeps them.
    if (scaler.Rect.W != rect.W || scaler.Rect.H != rect.H || scaler.Mode != scaling ||
        scaler.X.From.empty()) {
        scaler.X = MapAxis(SourceWidth, rect.W, sharp);
        scaler.Y = MapAxis(SourceHeight, rect.H, sharp);
        scaler.Lines.resize(std::size_t{SourceHeight} * static_cast<std::size_t>(rect.W));
        scaler.Shade =
            scaling == Scaling::Crt ? CrtShade(rect.W, rect.H) : std::vector<std::uint16_t>();
    }
    scaler.Rect = rect;
    scaler.Mode = scaling;
    const auto width = static_cast<std::size_t>(rect.W);
    std::size_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    OutputSpan(scaler.X, part.X0, part.X1, x0, x1);
    OutputSpan(scaler.Y, part.Y0, part.Y1, y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return {rect.X, rect.Y, 0, 0};
    // The source rows those output rows read, the next one included where they blend.
    const int r0 = scaler.Y.From[y0];
    // One row more for the blend and one because r1 is exclusive: a last From of 10 reads rows 10
    // and 11, so r1 is 12. Rows outside this range keep old contents in Lines, which this call
    // does not read.
    const int r1 = std::min(scaler.Y.From[y1 - 1] + 2, SourceHeight);
    for (int s = r0; s < r1; s++) {
        const byte* row = frame + s * SourceWidth;
        std::uint32_t* line = scaler.Lines.data() + static_cast<std::size_t>(s) * width;
        for (std::size_t x = x0; x < x1; x++) {
            const int from = scaler.X.From[x];
            const std::uint32_t a = colours[row[from]];
            const std::uint16_t w = scaler.X.Weight[x];
            line[x] = w == 0 ? a : Blend(a, colours[row[from + 1]], w);
        }
    }
    for (std::size_t n = y0; n < y1; n++) {
        // pitch counts pixels, not bytes, since it is added to a pointer to 32-bit pixels.
        std::uint32_t* out = dest + static_cast<std::ptrdiff_t>(rect.Y) * pitch +
                             static_cast<std::ptrdiff_t>(n) * pitch +
                             static_cast<std::ptrdiff_t>(rect.X);
        const std::uint32_t* a =
            scaler.Lines.data() + static_cast<std::size_t>(scaler.Y.From[n]) * width;
        const std::uint16_t w = scaler.Y.Weight[n];
        if (w == 0) {
            std::memcpy(out + x0, a + x0, (x1 - x0) * sizeof *out);
        } else {
            const std::uint32_t* b = a + width;
            for (std::size_t x = x0; x < x1; x++)
                out[x] = Blend(a[x], b[x], w);
        }
    }
    // Shading multiplies what is already in dest, so it must cover exactly the pixels just
    // written, once. Pixels shaded by an earlier call would come out shaded twice.
    if (scaling == Scaling::Crt)
        ShadeRows(dest, pitch, rect, scaler, x0, x1, y0, y1);
    return {rect.X + static_cast<int>(x0), rect.Y + static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}
