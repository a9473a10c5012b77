/*
 * Stands between the card and the host's device, in two phases. Before the start, the play
 * position comes from the PC's clock, and Write only gathers frames, dropping those the clock has
 * passed. StartPlaying hands the rest to the device once; from then on calls go straight through,
 * and the position is the device's count, shifted to continue the clock's.
 */
#include "host/portable/catch_up_audio.h"

#include <algorithm>

namespace {

// About 10 ms: a card that mixes a tick ahead of its timer (the Gravis Ultrasound) has its
// next frames in before the device needs them.
std::uint32_t LeadFor(const AudioFormat& format) {
    return format.Rate / 100;
}

} // namespace

CatchUpAudio::CatchUpAudio(std::unique_ptr<AudioOut> device, const AudioFormat& format,
                           bool beforeStart)
    : Device(std::move(device)), Format(format), FrameBytes(BytesPerFrame(format)),
      BeforeStart(beforeStart), Opened(PcNow()), DeviceBase(Device->FramesPlayed()) {
    if (BeforeStart)
        Device->SetPaused(true);
}

std::uint64_t CatchUpAudio::FramesPlayed() {
    if (BeforeStart)
        return TicksAtRate(PcNow() - Opened, Format.Rate);
    // The position stands still while the leading silence plays. With PlayedAtStart 5000 and a
    // lead of 441, a device count of 1000 since the base gives 5559.
    const std::uint64_t since = Device->FramesPlayed() - DeviceBase;
    return PlayedAtStart + (since > LeadFrames ? since - LeadFrames : 0);
}

void CatchUpAudio::Write(const void* frames, std::uint32_t count) {
    Written += count;
    if (!BeforeStart) {
        Device->Write(frames, count);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(frames);
    Held.insert(Held.end(), bytes, bytes + std::size_t{count} * FrameBytes);
    // What lies behind the play position will never be heard.
    const std::uint64_t heldFrom = Written - Held.size() / FrameBytes;
    // The clock can run past what the card has written; without the limit the erase would go
    // beyond the end of Held. With Written 1000 and 300 frames held, heldFrom is 700, so a
    // position of 800 drops 100 frames.
    const std::uint64_t played = std::min(FramesPlayed(), Written);
    if (played > heldFrom)
        Held.erase(Held.begin(),
                   Held.begin() + static_cast<std::ptrdiff_t>((played - heldFrom) * FrameBytes));
}

void CatchUpAudio::SetPaused(bool paused) {
    if (!BeforeStart)
        Device->SetPaused(paused);
}

void CatchUpAudio::StartPlaying(bool paused) {
    if (!BeforeStart)
        return;
    // Read while BeforeStart is still set, so that it comes from the clock and not from the
    // device.
    const std::uint64_t played = FramesPlayed();
    const std::uint64_t heldFrom = Written - Held.size() / FrameBytes;
    const std::uint64_t heldFrames = Held.size() / FrameBytes;
    const std::uint64_t skip = played > heldFrom ? std::min(played - heldFrom, heldFrames) : 0;
    LeadFrames = LeadFor(Format);
    const std::vector<std::uint8_t> silence(std::size_t{LeadFrames} * FrameBytes,
                                            SilenceByte(Format));
    Device->Write(silence.data(), LeadFrames);
    if (skip < heldFrames)
        Device->Write(Held.data() + skip * FrameBytes,
                      static_cast<std::uint32_t>(heldFrames - skip));
    Held.clear();
    Held.shrink_to_fit();
    // Taken anew so that FramesPlayed counts only what the device plays from here on.
    DeviceBase = Device->FramesPlayed();
    PlayedAtStart = played;
    BeforeStart = false;
    if (!paused)
        Device->SetPaused(false);
}
