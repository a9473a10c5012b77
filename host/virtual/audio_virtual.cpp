// Sound output paced by the PC's clock: the listener takes the frames as they are written,
// and the play position is the PC's time since opening, at the output's rate.
#include "audio_virtual.h"

#include <utility>

namespace {

struct VirtualAudio : AudioOut {
    AudioFormat Format;
    AudioListener Listener;
    Ticks Opened;

    VirtualAudio(const AudioFormat& format, AudioListener listener)
        : Format(format), Listener(std::move(listener)), Opened(PcNow()) {}

    std::uint64_t FramesPlayed() override { return TicksAtRate(PcNow() - Opened, Format.Rate); }

    void Write(const void* frames, std::uint32_t count) override {
        if (Listener && count > 0)
            Listener(Format, frames, count);
    }
};

} // namespace

std::unique_ptr<AudioOut> OpenVirtualAudio(const AudioFormat& format, AudioListener listener) {
    return std::make_unique<VirtualAudio>(format, std::move(listener));
}
