#include "host/demo_front_end.h"

#include "host/display_rgb.h"
#include "host/png.h"
#include "host/virtual/stop_signals.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string("the current folder") : here.string();
}

// INT, TERM and HUP, unless they were ignored when the demo started (as under nohup).
void CatchEndSignals() {
    CatchUnlessIgnored({SIGINT, SIGTERM, SIGHUP}, PcRequestInterrupt, SA_RESTART);
}

const char* SignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

} // namespace

std::unique_ptr<AudioOut> FrontEnd::OpenAudio(const AudioFormat& format) {
    if (Record)
        RecordSoundOpened(*Record, format);
    return Inner().OpenAudio(format);
}

void FrontEnd::Retrace() {
    Inner().Retrace();
    const Ticks now = PcNow();
    if (End != 0 && now >= End) {
        PcRequestQuit(); // the run's chosen length: what is shown from here on is not kept
        return;
    }
    while (!Shots.empty() && now >= static_cast<Ticks>(Shots.front().Seconds * PitHz)) {
        std::vector<std::uint8_t> rgb(std::size_t{DisplayWidth} * DisplayHeight * 3);
        DisplayToRgb(rgb.data());
        if (!WritePng(Shots.front().Path, rgb.data(), DisplayWidth, DisplayHeight)) {
            std::fprintf(stderr, "demo: cannot write %s\n", Shots.front().Path.c_str());
            Failed = true;
        }
        Shots.erase(Shots.begin());
    }
    if (Record) {
        RecordFrame(*Record);
        if (Record->Failed && !PcQuitRequested())
            PcRequestQuit(); // the reason is told when the recording is finished
        if (Progress && now >= NextProgress) {
            std::fprintf(stderr, "\rrecording: %3.0f s", RecordedSeconds(*Record));
            std::fflush(stderr);
            NextProgress = now + PitHz;
        }
    }
}

void CloseFrontEnd(FrontEnd& front) {
    if (front.Record) {
        if (front.Progress)
            std::fputc('\n', stderr);
        std::string error;
        if (!FinishRecorder(*front.Record, error)) {
            std::fprintf(stderr, "demo: cannot record %s: %s\n", front.Record->OutPath.c_str(),
                         error.c_str());
            front.Failed = true;
        } else if (const int signal = PcInterruptSignal(); signal != 0) {
            std::fprintf(stderr, "demo: interrupted by %s; %s holds the first %.1f s\n",
                         SignalName(signal), front.Record->OutPath.c_str(),
                         RecordedSeconds(*front.Record));
        }
        front.Record.reset();
    }
    front.Window.reset();
}

bool WantsWindow(const DemoOptions& options) {
    return options.Record.empty() && !options.Headless;
}

bool OpenFrontEnd(FrontEnd& front, const DemoOptions& options) {
    std::string error;
    CatchEndSignals();
    front.Shots = options.Screenshots;
    front.End = static_cast<Ticks>(options.Seconds * PitHz);
    if (!options.Record.empty()) {
        front.Record = StartRecorder(options.Record, error);
        if (!front.Record) {
            std::fprintf(stderr, "demo: cannot record: %s\n", error.c_str());
            return false;
        }
        front.Progress = isatty(STDERR_FILENO) != 0;
        Recorder* record = front.Record.get();
        front.Headless.Listener = [record](const AudioFormat& format, const void* frames,
                                           std::uint32_t count) {
            RecordAudio(*record, format, frames, count);
        };
    } else if (WantsWindow(options)) {
        front.Window = OpenWindowHost(
            {options.Fullscreen, options.Scale, options.Mode, options.Aspect}, error);
        if (!front.Window) {
            std::fprintf(stderr, "demo: cannot open a window: %s (--headless runs without one)\n",
                         error.c_str());
            return false;
        }
    }
    return true;
}

void FrontEndScene(FrontEnd& front, int scene) {
    if (front.Window)
        SetWindowScene(*front.Window, scene);
}

void SayFileMissing(const char* file) {
    // The reader's message ends without a line break; on a terminal this line starts afresh.
    if (isatty(STDOUT_FILENO) && isatty(STDERR_FILENO))
        std::fputc('\n', stderr);
    std::fprintf(stderr, "demo: cannot open %s in %s\n", file, CurrentFolder().c_str());
}

void SaySoundFailed(const FrontEnd& front, bool setupMissing) {
    if (setupMissing) {
        std::fprintf(stderr,
                     "demo: no sound card is set up: SOUND.CFG in %s is missing or too short; "
                     "run setuppi there to pick a card, or \"Oon Kuuro...\" to watch without "
                     "sound\n",
                     CurrentFolder().c_str());
        return;
    }
    const std::string reason = front.Window && !front.Window->AudioError.empty()
                                   ? front.Window->AudioError
                                   : std::string("no reason given");
    std::fprintf(stderr,
                 "demo: the sound card's output cannot open (%s); pick another card with "
                 "setuppi, or \"Oon Kuuro...\" there to watch without sound\n",
                 reason.c_str());
}
