// The mixer's loops in plain code: the path of processors without SSE2 (the web page), the
// frames the grouped loops leave over, and the definition the grouped loops match.
#include "music/mixer_kernels.h"

#include <algorithm>

namespace {

// The cast sign-extends the low half, so an inverted gain survives packing: 0xF000 comes back as
// -4096, not 61440.
std::int16_t Low(std::int32_t gains) {
    return static_cast<std::int16_t>(gains & 0xFFFF);
}

std::int16_t High(std::int32_t gains) {
    return static_cast<std::int16_t>(gains >> 16);
}

// The product needs 64 bits: a sum of 2^23 times an amp of 65535 is far past 32. The shift rounds
// down, so a sum of -1 at amp 16 gives -1 and the byte 127, while 0 gives the midpoint 128.
byte SBSample(std::int32_t sum, std::int32_t amp) {
    const std::int64_t s = std::clamp<std::int64_t>((std::int64_t{sum} * amp) >> 19, -128, 127);
    return static_cast<byte>(s + 128);
}

} // namespace

void MixInterpolatePlain(const std::int8_t* data, std::uint64_t& pos, std::uint64_t step,
                         std::int16_t* values, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i, pos += step) {
        const auto at = static_cast<std::uint32_t>(pos >> 32);
        const std::int32_t s = data[at];
        const auto f = static_cast<std::int32_t>((pos >> 25) & 0x7F);
        // With bytes 10 and 20 and f = 64 this is 1280 + 640 = 1920, or 15 x 128. The byte after
        // is read even when f is 0, so it must exist for the last frame too.
        values[i] = static_cast<std::int16_t>(s * 128 + (data[at + 1] - s) * f);
    }
}

// Drops the fraction rather than rounding: position 5.9 takes byte 5. Values stay plain bytes,
// without the x 128 of interpolation.
void MixNearestPlain(const std::int8_t* data, std::uint64_t& pos, std::uint64_t step,
                     std::int16_t* values, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i, pos += step)
        values[i] = data[pos >> 32];
}

void MixSumGUSPlain(const MixPair* pairs, std::size_t count, std::uint32_t from, std::uint32_t n,
                    std::int16_t* out) {
    for (std::uint32_t i = from; i < n; ++i) {
        // Unsigned, because signed overflow would be undefined, while these sums must wrap as the
        // vector additions do.
        std::uint32_t left = 0, right = 0;
        for (const MixPair* p = pairs; p != pairs + count; ++p) {
            const std::int32_t a = p->First[i], b = p->Second[i];
            left += static_cast<std::uint32_t>(a * Low(p->LeftGains) + b * High(p->LeftGains));
            right += static_cast<std::uint32_t>(a * Low(p->RightGains) + b * High(p->RightGains));
        }
        // Back to signed before the shift, so negative sums keep their sign and round down.
        out[i * 2] = static_cast<std::int16_t>(
            std::clamp(static_cast<std::int32_t>(left) >> 13, -32768, 32767));
        out[i * 2 + 1] = static_cast<std::int16_t>(
            std::clamp(static_cast<std::int32_t>(right) >> 13, -32768, 32767));
    }
}

// The sums stay far inside 32 bits: 16 voices x 128 x 4096 is 2^23.
void MixSumSBPlain(const MixPair* pairs, std::size_t count, std::uint32_t from, std::uint32_t n,
                   std::int32_t amp, int channels, byte* out) {
    for (std::uint32_t i = from; i < n; ++i) {
        std::int32_t left = 0, right = 0;
        for (const MixPair* p = pairs; p != pairs + count; ++p) {
            const std::int32_t a = p->First[i], b = p->Second[i];
            left += a * Low(p->LeftGains) + b * High(p->LeftGains);
            right += a * Low(p->RightGains) + b * High(p->RightGains);
        }
        // Both from and i count frames from the block's start, so out is the block's start as
        // well, whatever from is.
        if (channels == 2) {
            out[i * 2] = SBSample(left, amp);
            out[i * 2 + 1] = SBSample(right, amp);
        } else {
            out[i] = SBSample(left, amp);
        }
    }
}

// The order must follow MixKernels' fields. Interpolate and Nearest share a signature, so swapping
// them would still compile. Length and keep go unused, as plain code reads no further than each
// frame needs.
const MixKernels MixPlain = {
    "plain",
    [](const std::int8_t* data, std::uint32_t, std::uint64_t& pos, std::uint64_t step, MixKeep&,
       std::int16_t* values, std::uint32_t n) { MixInterpolatePlain(data, pos, step, values, n); },
    [](const std::int8_t* data, std::uint32_t, std::uint64_t& pos, std::uint64_t step, MixKeep&,
       std::int16_t* values, std::uint32_t n) { MixNearestPlain(data, pos, step, values, n); },
    [](const MixPair* pairs, std::size_t count, std::uint32_t n, std::int16_t* out) {
        MixSumGUSPlain(pairs, count, 0, n, out);
    },
    [](const MixPair* pairs, std::size_t count, std::uint32_t n, std::int32_t amp, int channels,
       byte* out) { MixSumSBPlain(pairs, count, 0, n, amp, channels, out); },
};
