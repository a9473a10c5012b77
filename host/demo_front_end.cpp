#include "host/demo_front_end.h"

#include "common/dsmcard.h"
#include "common/regular_file.h"
#include "common/replace_file.h"
#include "host/display_rgb.h"
#include "host/png.h"
#include "process/stop_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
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

// The first end signal caught. A seek powers the PC on afresh, which forgets its stop
// request; the signal is kept here so that it still ends the run that follows.
std::atomic<int> caughtSignal{0};

void NoteEndSignal(int signal) {
    int none = 0;
    caughtSignal.compare_exchange_strong(none, signal);
    PcRequestInterrupt(signal);
}

// INT, TERM, HUP and QUIT, unless they were ignored when the demo started (as under nohup).
// A write past the file-size limit fails as one to a full disk does.
void CatchEndSignals() {
    CatchUnlessIgnored({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, NoteEndSignal, SA_RESTART);
    IgnoreFileSizeSignal();
}

Ticks TicksOf(double seconds) {
    return static_cast<Ticks>(std::llround(seconds * PitHz));
}

// The run has reached its start: from here on it is shown and heard.
void GoLive(FrontEnd& front) {
    front.Live = true;
    if (front.RealTime)
        PcSetTimeMode(TimeMode::Real);
    if (front.Window)
        WindowGoLive(*front.Window);
}

// Where a seek in the window leads, from the moment it was asked at.
void PlanSeek(FrontEnd& front, const WindowHost& window) {
    const Ticks from = window.SeekFrom;
    const Ticks step = 10 * Ticks{PitHz};
    front.StartAt = 0;
    front.StartScene = 0;
    switch (window.Seek) {
    case WindowKey::Back:
        front.StartAt = from > step ? from - step : 0;
        break;
    case WindowKey::Forward:
        front.StartAt = from + step;
        break;
    case WindowKey::PreviousScene:
    case WindowKey::NextScene: {
        const int scene = window.Seek == WindowKey::NextScene ? std::min(front.Scene + 1, 6)
                                                              : std::max(front.Scene - 1, 1);
        // A scene not seen yet is run up to: the run goes live once it has started.
        if (front.SceneStarts[scene] != FrontEnd::Unseen) {
            front.StartAt = front.SceneStarts[scene];
        } else {
            front.StartAt = from;
            front.StartScene = scene;
        }
        break;
    }
    case WindowKey::Step:
        front.StartAt = from + 1; // the next retrace
        break;
    default: // Home: from power-on
        break;
    }
}

// What keeps SOUND.CFG from being read as a record, as the end of a sentence.
std::string SoundCfgProblem() {
    std::FILE* f = OpenRegularFile(SoundCfgName);
    if (f != nullptr) {
        std::fclose(f);
        return "is shorter than its 8 bytes";
    }
    switch (errno) {
    case ENOENT:
        return "is missing";
    case EISDIR:
        return "is a directory";
    case ENODEV:
        return "is not a regular file";
    default:
        return std::string("cannot be read: ") + std::strerror(errno);
    }
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "SIGHUP";
    }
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
    if (End != 0 && now >= End) {
        PcRequestQuit(); // the run's chosen length: what is shown from here on is not kept
        return;
    }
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

void PlanFrontEnd(FrontEnd& front, const DemoOptions& options) {
    front.RealTime = WantsWindow(options);
    front.StartAt = TicksOf(options.Start);
    front.Live = front.StartAt == 0;
    front.End =
        options.Seconds > 0 ? front.StartAt + static_cast<Ticks>(options.Seconds * PitHz) : 0;
}

bool OpenFrontEnd(FrontEnd& front, const DemoOptions& options) {
    std::string error;
    CatchEndSignals();
    front.Shots = options.Screenshots;
    if (!options.Record.empty()) {
        front.Record = StartRecorder(options.Record, error);
        if (!front.Record) {
            std::fprintf(stderr, "demo: cannot record: %s\n", error.c_str());
            return false;
        }
        RecordFrom(*front.Record, front.StartAt);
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
        front.Window->CatchingUp = !front.Live;
    }
    return true;
}

bool RestartForSeek(FrontEnd& front) {
    if (PcInterruptSignal() != PcRestart || caughtSignal.load() != 0 || !front.Window ||
        front.Window->Seek == WindowKey::None)
        return false;
    PlanSeek(front, *front.Window);
    front.Window->Seek = WindowKey::None;
    front.Window->CatchingUp = true;
    front.Live = false;
    front.Scene = 0;
    PcPowerOn(front);
    // A signal that came while the last run ended ends this one at its first wait.
    if (const int signal = caughtSignal.load(); signal != 0)
        PcRequestInterrupt(signal);
    return true;
}

void FrontEndScene(FrontEnd& front, int scene) {
    front.Scene = scene;
    if (scene >= 1 && scene <= 6 && front.SceneStarts[scene] == FrontEnd::Unseen)
        front.SceneStarts[scene] = PcNow();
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
                     "demo: no sound card is set up: SOUND.CFG in %s %s; run setuppi there to "
                     "pick a card, or demo --silent to watch without sound\n",
                     CurrentFolder().c_str(), SoundCfgProblem().c_str());
        return;
    }
    const std::string reason = front.Window && !front.Window->AudioError.empty()
                                   ? front.Window->AudioError
                                   : std::string("no reason given");
    std::fprintf(stderr,
                 "demo: the sound card's output cannot open (%s); pick another card with "
                 "setuppi, or run demo --silent to watch without sound\n",
                 reason.c_str());
}
