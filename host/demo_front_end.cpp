#include "host/demo_front_end.h"

#include "common/replace_file.h"
#include "common/shown_name.h"
#include "host/png.h"
#include "host/portable/command_names.h"
#include "host/portable/display_rgb.h"

#include <cerrno>
#include <cstdio>

namespace {

// The run has reached its start: from here on it is shown and heard.
void StartShowingRun(FrontEnd& front) {
    const bool paused = front.Run.Start.Paused;
    StartShowing(front.RealTime, front.Window ? front.Window->Audio : nullptr, paused);
    if (front.Window)
        WindowRunShown(*front.Window, paused);
}

} // namespace

std::unique_ptr<AudioOut> FrontEnd::OpenAudio(const AudioFormat& format) {
    if (Record)
        RecordSoundOpened(*Record, format);
    return WindowOrHeadless().OpenAudio(format);
}

void FrontEnd::Retrace() {
    const Ticks now = PcNow();
    if (RunReachesStart(Run, now))
        StartShowingRun(*this);
    if (Run.ReachedStart)
        WindowOrHeadless().Retrace();
    while (!Shots.empty() && now >= static_cast<Ticks>(Shots.front().Seconds * PitHz)) {
        std::vector<std::uint8_t> rgb(std::size_t{DisplayWidth} * DisplayHeight * 3);
        DisplayToRgb(rgb.data());
        if (!WritePng(Shots.front().Path, rgb.data(), DisplayWidth, DisplayHeight)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", DemoCommand().c_str(),
                         ShownName(Shots.front().Path).c_str(), ReplaceErrorText(errno));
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
        if (Progress && Run.ReachedStart && now >= NextProgress) {
            std::fprintf(stderr, "\rrecording: %3.0f s", RecordedSeconds(*Record));
            std::fflush(stderr);
            NextProgress = now + PitHz;
        }
    }
}

void FrontEndScene(FrontEnd& front, int scene) {
    RunSceneStarted(front.Run, scene, PcNow());
    if (front.Window)
        SetWindowScene(*front.Window, scene);
}
