// The sound cards' output in the page: the card's frames go into a ring that the page's
// audio rendering thread drains at the output's own pace, and the play position is what the
// output has taken, so the song stays in step with what is heard. The card keeps a lead of
// LeadMs ahead of it: the program runs on the page's main thread, between the page's own
// work, and on a busy machine its turns come late by tens of milliseconds and more.
#include "host/web/page.h"
#include "host/web/web_host.h"

namespace {

constexpr std::uint32_t LeadMs = 150;

struct PageAudio : AudioOut {
    int Output;
    std::uint32_t Rate;
    WebHost& Owner;

    PageAudio(int output, std::uint32_t rate, WebHost& owner)
        : Output(output), Rate(rate), Owner(owner) {
        Owner.Audio = this;
    }
    PageAudio(const PageAudio&) = delete;
    PageAudio& operator=(const PageAudio&) = delete;
    ~PageAudio() override {
        if (Owner.Audio == this)
            Owner.Audio = nullptr;
        WebPageAudioClose(Output);
    }

    std::uint64_t FramesPlayed() override {
        return static_cast<std::uint64_t>(WebPageAudioPlayed(Output));
    }

    void Write(const void* frames, std::uint32_t count) override {
        if (count > 0)
            WebPageAudioWrite(Output, frames, static_cast<int>(count));
    }

    void SetPaused(bool paused) override { WebPageAudioPause(Output, paused ? 1 : 0); }

    std::uint32_t WantedLead() const override { return Rate * LeadMs / 1000; }
};

} // namespace

std::unique_ptr<AudioOut> OpenPageAudio(WebHost& host, const AudioFormat& format) {
    const bool valid = format.Rate > 0 && format.Rate <= 192000 &&
                       (format.Channels == 1 || format.Channels == 2) &&
                       (format.Bits == 8 || format.Bits == 16);
    if (!valid)
        return nullptr;
    const int output =
        WebPageAudioOpen(static_cast<int>(format.Rate), format.Channels, format.Bits);
    if (output < 0)
        return nullptr;
    return std::make_unique<PageAudio>(output, format.Rate, host);
}
