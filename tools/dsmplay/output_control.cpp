/*
 * Passes frames on to the inner output, scaled unless the volume is 100, and reports a play
 * position from which the time spent paused is taken out.
 */
#include "tools/dsmplay/output_control.h"

#include <algorithm>
#include <cstring>

std::uint64_t ControlledOut::FramesPlayed() {
    return (Paused ? PausedAt : Inner->FramesPlayed()) - Skipped;
}

void ControlledOut::Write(const void* frames, std::uint32_t count) {
    if (Percent == 100) {
        Inner->Write(frames, count);
        return;
    }
    ScaleFrames(Format, Percent, frames, count, Scaled);
    Inner->Write(Scaled.data(), count);
}

void ControlledOut::SetPaused(bool paused) {
    if (paused == Paused)
        return;
    if (paused) {
        // The position is noted before the device is told to stop, and read again after it
        // resumes. Paused at 1000 and resumed at 1300, Skipped grows by 300, so FramesPlayed goes
        // on from where it stood.
        PausedAt = Inner->FramesPlayed();
        Inner->SetPaused(true);
    } else {
        Inner->SetPaused(false);
        Skipped += Inner->FramesPlayed() - PausedAt;
    }
    Paused = paused;
}

void ScaleFrames(const AudioFormat& format, int percent, const void* frames, std::uint32_t count,
                 std::vector<byte>& out) {
    const std::size_t samples = std::size_t{count} * format.Channels;
    const auto* in = static_cast<const byte*>(frames);
    if (format.Bits == 8) {
        out.resize(samples);
        for (std::size_t i = 0; i < samples; ++i) {
            // Unsigned samples are silent at 128, so they are scaled around it: 228 at 200 percent
            // is 100 * 2, clipped to 127 and stored as 255.
            const int v = (in[i] - 128) * percent / 100;
            out[i] = static_cast<byte>(std::clamp(v, -128, 127) + 128);
        }
        return;
    }
    out.resize(samples * 2);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto s = static_cast<std::int16_t>(in[2 * i] | in[2 * i + 1] << 8);
        const int v = std::clamp(s * percent / 100, -32768, 32767);
        out[2 * i] = static_cast<byte>(v & 0xFF);
        out[2 * i + 1] = static_cast<byte>((v >> 8) & 0xFF);
    }
}
