/*
 * Expands the run-length coded title picture to RGB and shrinks its middle square to an icon.
 * DecodePicture first unpacks one colour index per pixel, then looks each up in the table held in
 * the file's last 768 bytes. IconOf weighs the source pixels by the area Overlap gives. It reads
 * at fixed 320x200 positions, so the empty picture that marks a failed decode must not reach it.
 */
#include "tools/mkicon/icon.h"

#include "host/portable/display_rgb.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int PictureW = 320;
constexpr int PictureH = 200;
constexpr std::size_t HeaderBytes = 128;
constexpr std::size_t TableBytes = 768;
// The square's columns: 240 of 320 are as wide as 200 rows are high at 4:3.
constexpr int SquareW = 240;
constexpr int SquareX = (PictureW - SquareW) / 2;

// How much of the cell [Cell * CellLen, (Cell + 1) * CellLen) the span
// [Span * SpanLen, (Span + 1) * SpanLen) covers.
std::int64_t Overlap(int cell, int cellLen, int span, int spanLen) {
    const std::int64_t lo =
        std::max<std::int64_t>(std::int64_t{cell} * cellLen, std::int64_t{span} * spanLen);
    const std::int64_t hi =
        std::min<std::int64_t>(std::int64_t{cell + 1} * cellLen, std::int64_t{span + 1} * spanLen);
    // Ranges that only touch or lie apart give hi <= lo, which counts as nothing covered.
    return std::max<std::int64_t>(0, hi - lo);
}

} // namespace

RgbPicture DecodePicture(const std::vector<byte>& file) {
    const std::size_t pixels = std::size_t{PictureW} * PictureH;
    if (file.size() < HeaderBytes + TableBytes)
        return {0, 0, {}};
    const std::size_t end = file.size() - TableBytes;
    std::vector<byte> index;
    index.reserve(pixels);
    std::size_t at = HeaderBytes;
    while (index.size() < pixels && at < end) {
        const byte b = file[at++];
        // Both top bits set mark a run: 0xC5 0x07 is five pixels of index 7. An index of 0xC0 or
        // more can thus only be stored through a run.
        if ((b & 0xC0) == 0xC0) {
            if (at == end)
                break;
            // A run that goes past the last pixel is cut, so index never exceeds 64000 entries.
            const std::size_t count = std::min<std::size_t>(b & 0x3F, pixels - index.size());
            index.insert(index.end(), count, file[at++]);
        } else {
            index.push_back(b);
        }
    }
    if (index.size() < pixels)
        return {0, 0, {}};
    byte dac[TableBytes];
    for (std::size_t i = 0; i < TableBytes; i++)
        dac[i] = static_cast<byte>(file[end + i] >> 2);
    std::uint8_t colours[TableBytes];
    DacToRgb(dac, colours);
    RgbPicture p{PictureW, PictureH, std::vector<std::uint8_t>(pixels * 3)};
    for (std::size_t i = 0; i < pixels; i++)
        std::memcpy(&p.Rgb[3 * i], &colours[3 * index[i]], 3);
    return p;
}

RgbPicture IconOf(const RgbPicture& picture, int size) {
    RgbPicture icon{size, size, std::vector<std::uint8_t>(std::size_t(size) * size * 3)};
    // In units where a picture pixel is size long, an icon pixel is SquareW wide and PictureH
    // high: whole-number overlaps, and each icon pixel weighs SquareW * PictureH in all.
    const std::int64_t total = std::int64_t{SquareW} * PictureH;
    for (int y = 0; y < size; y++) {
        const int y0 = y * PictureH / size;
        // Last source row touched, inclusive. At size 16, icon row 0 takes rows 0 to 12: twelve
        // weigh 16 each and row 12 weighs 8, making 200. The other 8 of row 12 go to icon row 1.
        const int y1 = std::min(PictureH - 1, ((y + 1) * PictureH - 1) / size);
        for (int x = 0; x < size; x++) {
            const int x0 = x * SquareW / size;
            const int x1 = std::min(SquareW - 1, ((x + 1) * SquareW - 1) / size);
            std::int64_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy <= y1; sy++) {
                const std::int64_t wy = Overlap(sy, size, y, PictureH);
                for (int sx = x0; sx <= x1; sx++) {
                    const std::int64_t w = wy * Overlap(sx, size, x, SquareW);
                    const std::size_t at =
                        (std::size_t(sy) * picture.W + std::size_t(SquareX + sx)) * 3;
                    for (int c = 0; c < 3; c++)
                        sum[c] += w * picture.Rgb[at + c];
                }
            }
            const std::size_t out = (std::size_t(y) * size + std::size_t(x)) * 3;
            // Adding half of total rounds to the nearest value instead of down.
            for (int c = 0; c < 3; c++)
                icon.Rgb[out + c] = static_cast<std::uint8_t>((sum[c] + total / 2) / total);
        }
    }
    return icon;
}
