/*
 * Measures the peak of each block of frames before handing it unchanged to the inner output; peaks
 * only rise here.
 */
#include "tools/dsmplay/output_meter.h"

#include <algorithm>
#include <cstdlib>

void MeteredOut::Write(const void* frames, std::uint32_t count) {
    MeasurePeaks(Format, frames, count, Peak);
    Inner->Write(frames, count);
}

void MeasurePeaks(const AudioFormat& format, const void* frames, std::uint32_t count,
                  double peak[2]) {
    const auto* bytes = static_cast<const byte*>(frames);
    const int channels = format.Channels == 1 ? 1 : 2;
    int most[2] = {0, 0};
    for (std::uint32_t i = 0; i < count * static_cast<std::uint32_t>(channels); ++i) {
        // 8-bit distances from 128 are multiplied by 256 to share the 16-bit scale. The int result
        // holds the 32768 of the lowest sample, which gives exactly 1.0 below.
        const int value =
            format.Bits == 8
                ? std::abs(bytes[i] - 128) * 256
                : std::abs(static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
        int& side = most[i % static_cast<std::uint32_t>(channels)];
        side = std::max(side, value);
    }
    if (channels == 1)
        most[1] = most[0];
    for (int k = 0; k < 2; ++k)
        peak[k] = std::max(peak[k], std::min(most[k] / 32768.0, 1.0));
}
