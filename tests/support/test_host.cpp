/*
 * Feeds queued keys to the PC and taps the sound on its way to a virtual output. Each block of
 * frames goes to the listener first, then into the kept bytes if wanted. Outputs of one host
 * append to the same buffer.
 */
#include "tests/support/test_host.h"

#include "host/virtual/audio_virtual.h"

namespace {

// A virtual output that asks for a lead of its own.
struct LeadingAudio : AudioOut {
    std::unique_ptr<AudioOut> Out;
    std::uint32_t Lead;
    LeadingAudio(std::unique_ptr<AudioOut> out, std::uint32_t lead)
        : Out(std::move(out)), Lead(lead) {}
    std::uint64_t FramesPlayed() override { return Out->FramesPlayed(); }
    void Write(const void* frames, std::uint32_t count) override { Out->Write(frames, count); }
    std::uint32_t WantedLead() const override { return Lead; }
};

} // namespace

bool TestHost::PollKey(word& key) {
    if (Keys.empty())
        return false;
    key = Keys.front();
    Keys.pop_front();
    return true;
}

std::unique_ptr<AudioOut> TestHost::OpenAudio(const AudioFormat& format) {
    if (NoAudio)
        return nullptr;
    // The callback holds a pointer to this host, so the host must outlive the output.
    auto out = OpenVirtualAudio(
        format, [this](const AudioFormat& f, const void* frames, std::uint32_t count) {
            if (Listener)
                Listener(f, frames, count);
            if (!KeepAudio)
                return;
            auto bytes = static_cast<const std::uint8_t*>(frames);
            Audio.insert(Audio.end(), bytes, bytes + std::size_t{count} * BytesPerFrame(f));
        });
    // Zero leaves the virtual output's own lead in force.
    if (AudioLead == 0)
        return out;
    return std::make_unique<LeadingAudio>(std::move(out), AudioLead);
}
