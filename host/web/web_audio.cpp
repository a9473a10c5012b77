// The sound cards' output in the page. The page schedules each block of frames on the audio
// clock right behind the one before, and the play position is read from that clock, so the
// card mixes just ahead of what is heard and the song stays in step with the picture.
#include "host/web/page.h"
#include "host/web/web_host.h"

namespace {

struct PageAudio : AudioOut {
    int Output;

    explicit PageAudio(int output) : Output(output) {}
    PageAudio(const PageAudio&) = delete;
    PageAudio& operator=(const PageAudio&) = delete;
    ~PageAudio() override { WebPageAudioClose(Output); }

    std::uint64_t FramesPlayed() override {
        return static_cast<std::uint64_t>(WebPageAudioPlayed(Output));
    }

    void Write(const void* frames, std::uint32_t count) override {
        if (count > 0)
            WebPageAudioWrite(Output, frames, static_cast<int>(count));
    }
};

} // namespace

std::unique_ptr<AudioOut> OpenPageAudio(const AudioFormat& format) {
    const bool valid = format.Rate > 0 && format.Rate <= 192000 &&
                       (format.Channels == 1 || format.Channels == 2) &&
                       (format.Bits == 8 || format.Bits == 16);
    if (!valid)
        return nullptr;
    const int output =
        WebPageAudioOpen(static_cast<int>(format.Rate), format.Channels, format.Bits);
    if (output < 0)
        return nullptr;
    return std::make_unique<PageAudio>(output);
}
