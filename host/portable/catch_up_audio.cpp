#include "host/portable/catch_up_audio.h"

#include <algorithm>

namespace {

// About 10 ms: a card that mixes a tick ahead of its timer (the Gravis Ultrasound) has its
// next frames in before the device needs them.
std::uint32_t LeadFor(const AudioFormat& format) {
    return format.Rate / 100;
}

} // namespace

CatchUpAudio::CatchUpAudio(std::unique_ptr<AudioOut> live, const AudioFormat& format,
                           bool catchingUp)
    : Live(std::move(live)), Format(format),
      FrameBytes(std::size_t{format.Channels} * (format.Bits / 8u)), CatchingUp(catchingUp),
      Opened(PcNow()), LiveBase(Live->FramesPlayed()) {
    if (CatchingUp)
        Live->SetPaused(true);
}

std::uint64_t CatchUpAudio::FramesPlayed() {
    if (CatchingUp) {
        const Ticks elapsed = PcNow() - Opened;
        // Whole seconds and the rest apart, so that the product cannot overflow.
        return elapsed / PitHz * Format.Rate + elapsed % PitHz * Format.Rate / PitHz;
    }
    const std::uint64_t since = Live->FramesPlayed() - LiveBase;
    return LiveFrom + (since > LeadFrames ? since - LeadFrames : 0);
}

void CatchUpAudio::Write(const void* frames, std::uint32_t count) {
    if (!CatchingUp) {
        Live->Write(frames, count);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(frames);
    Held.insert(Held.end(), bytes, bytes + std::size_t{count} * FrameBytes);
    Written += count;
    // What lies behind the play position will never be heard.
    const std::uint64_t heldFrom = Written - Held.size() / FrameBytes;
    const std::uint64_t played = std::min(FramesPlayed(), Written);
    if (played > heldFrom)
        Held.erase(Held.begin(),
                   Held.begin() + static_cast<std::ptrdiff_t>((played - heldFrom) * FrameBytes));
}

void CatchUpAudio::SetPaused(bool paused) {
    if (!CatchingUp)
        Live->SetPaused(paused);
}

void CatchUpAudio::GoLive(bool paused) {
    if (!CatchingUp)
        return;
    const std::uint64_t played = FramesPlayed();
    const std::uint64_t heldFrom = Written - Held.size() / FrameBytes;
    const std::uint64_t heldFrames = Held.size() / FrameBytes;
    const std::uint64_t skip = played > heldFrom ? std::min(played - heldFrom, heldFrames) : 0;
    LeadFrames = LeadFor(Format);
    const std::vector<std::uint8_t> silence(std::size_t{LeadFrames} * FrameBytes,
                                            Format.Bits == 8 ? 0x80 : 0x00);
    Live->Write(silence.data(), LeadFrames);
    if (skip < heldFrames)
        Live->Write(Held.data() + skip * FrameBytes, static_cast<std::uint32_t>(heldFrames - skip));
    Held.clear();
    Held.shrink_to_fit();
    LiveBase = Live->FramesPlayed();
    LiveFrom = played;
    CatchingUp = false;
    if (!paused)
        Live->SetPaused(false);
}
