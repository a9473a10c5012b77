#include "host/demo_front_end.h"

#include "common/replace_file.h"
#include "host/png.h"
#include "host/portable/display_rgb.h"

#include <cerrno>
#include <cstdio>

namespace {

// The run has reached its start: from here on it is shown and heard.
void GoLive(FrontEnd& front) {
    front.Live = true;
    if (front.RealTime)
        PcSetTimeMode(TimeMode::Real);
    if (front.Window)
        WindowGoLive(*front.Window);
}

} // namespace

std::unique_ptr<AudioOut> FrontEnd::OpenAudio(const AudioFormat& format) {
    if (Record)
        RecordSoundOpened(*Record, format);
    return Inner().OpenAudio(format);
}

void FrontEnd::Retrace() {
    const Ticks now = PcNow();
    if (!Live && now >= StartAt && Scene >= StartScene)
        GoLive(*this);
    if (Live)
        Inner().Retrace();
    while (!Shots.empty() && now >= static_cast<Ticks>(Shots.front().Seconds * PitHz)) {
        std::vector<std::uint8_t> rgb(std::size_t{DisplayWidth} * DisplayHeight * 3);
        DisplayToRgb(rgb.data());
        if (!WritePng(Shots.front().Path, rgb.data(), DisplayWidth, DisplayHeight)) {
            std::fprintf(stderr, "demo: cannot write %s: %s\n", Shots.front().Path.c_str(),
                         ReplaceErrorText(errno));
            Failed = true;
        }
        Shots.erase(Shots.begin());
    }
    // The run's last retrace: its shots are taken, and what is shown from here on is not kept.
    if (End != 0 && now >= End) {
        PcRequestQuit();
        return;
    }
    if (Record) {
        RecordFrame(*Record);
        if (Record->Failed && !PcQuitRequested())
            PcRequestQuit(); // the reason is told when the recording is finished
        if (Progress && Live && now >= NextProgress) {
            std::fprintf(stderr, "\rrecording: %3.0f s", RecordedSeconds(*Record));
            std::fflush(stderr);
            NextProgress = now + PitHz;
        }
    }
}

void FrontEndScene(FrontEnd& front, int scene) {
    front.Scene = scene;
    if (scene >= 1 && scene <= 6 && front.SceneStarts[scene] == FrontEnd::Unseen)
        front.SceneStarts[scene] = PcNow();
    if (front.Window)
        SetWindowScene(*front.Window, scene);
}
