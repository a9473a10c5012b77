#include "programs/demo/run.h"

#include "common/dsmcard.h"
#include "demo/demo.h"
#include "host/demo_front_end.h"
#include "host/desktop_notice.h"
#include "host/print_cp437.h"
#include "host/sound/audio.h"
#include "pc/pc.h"
#include "process/stop_signals.h"
#include "programs/demo/messages.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The first end signal caught. A seek powers the PC on afresh, which forgets its stop
// request; the signal is kept here so that it still ends the run that follows.
std::atomic<int> caughtSignal{0};

void NoteEndSignal(int signal) {
    int none = 0;
    caughtSignal.compare_exchange_strong(none, signal);
    PcRequestInterrupt(signal);
    NoteStopSignal(signal); // for the waits of the recorder's programs
}

// INT, TERM, HUP and QUIT, unless they were ignored when the demo started (as under nohup).
// A write past the file-size limit fails as one to a full disk does.
void CatchEndSignals() {
    OpenStopSignalFd();
    CatchUnlessIgnored({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, NoteEndSignal, SA_RESTART);
    IgnoreFileSizeSignal();
}

Ticks TicksOf(double seconds) {
    return static_cast<Ticks>(std::llround(seconds * PitHz));
}

// Whether the options ask for a window, in real time.
bool WantsWindow(const DemoOptions& options) {
    return options.Record.empty() && !options.Headless;
}

// Before the PC powers on: where the run starts (--start) and ends (--seconds).
void PlanFrontEnd(FrontEnd& front, const DemoOptions& options) {
    front.RealTime = WantsWindow(options);
    RunStart start;
    start.At = TicksOf(options.Start);
    PlanRun(front.Run, start);
    front.End = options.Seconds > 0 ? start.At + static_cast<Ticks>(options.Seconds * PitHz) : 0;
}

// The file the run reads that path would be written over (through a link, or as another name
// of the same file), or null.
const char* ReadFileAt(const std::string& path) {
    struct stat out {};
    if (stat(path.c_str(), &out) != 0)
        return nullptr;
    for (const char* file : DemoDataFiles) {
        struct stat in {};
        if (stat(file, &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return file;
    }
    struct stat cfg {};
    if (stat(SoundCfgName, &cfg) == 0 && cfg.st_dev == out.st_dev && cfg.st_ino == out.st_ino)
        return SoundCfgName;
    return nullptr;
}

// Whether no recording or screenshot would be written over a file the run reads; says which
// one would.
bool OutputsSpareTheInputs(const DemoOptions& options) {
    std::vector<std::string> outputs;
    if (!options.Record.empty())
        outputs.push_back(options.Record);
    for (const Screenshot& shot : options.Screenshots)
        outputs.push_back(shot.Path);
    for (const std::string& path : outputs) {
        if (const char* file = ReadFileAt(path); file != nullptr) {
            SayOutputOverInput(path, file);
            return false;
        }
    }
    return true;
}

// Opens what the options ask for: the window, or the recorder, or nothing, once the PC is on.
// False, with the reason told, when it cannot.
bool OpenFrontEnd(FrontEnd& front, const DemoOptions& options) {
    std::string error;
    if (!OutputsSpareTheInputs(options))
        return false;
    CatchEndSignals();
    front.Shots = options.Screenshots;
    if (!options.Record.empty()) {
        front.Record = StartRecorder(options.Record, error);
        if (!front.Record) {
            SayCannotStartRecording(error);
            return false;
        }
        RecordFrom(*front.Record, front.Run.Start.At);
        front.Progress = options.Progress || isatty(STDERR_FILENO) != 0;
        Recorder* record = front.Record.get();
        front.Headless.Listener = [record](const AudioFormat& format, const void* frames,
                                           std::uint32_t count) {
            RecordAudio(*record, format, frames, count);
        };
    } else if (WantsWindow(options)) {
        front.Window = OpenWindowHost({options.Fullscreen, options.Scale, options.Mode,
                                       options.Aspect, options.Silent, options.Settings},
                                      error);
        if (!front.Window) {
            SayNoWindow(error);
            return false;
        }
        if (!front.Run.ReachedStart)
            WindowAwaitStart(*front.Window);
    }
    return true;
}

// Ends the recording's progress line on the terminal, once one is showing, so that what
// comes next (the credits, a message) starts on a line of its own; no more progress is shown.
void EndProgressLine(FrontEnd& front) {
    if (front.Progress && front.NextProgress != 0)
        std::fputc('\n', stderr);
    front.Progress = false;
}

// Ends what the front end started: the recording is finished and the window closed.
void CloseFrontEnd(FrontEnd& front) {
    if (front.Record) {
        EndProgressLine(front);
        std::string error;
        if (!FinishRecorder(*front.Record, error)) {
            SayCannotFinishRecording(front.Record->OutPath, error);
            front.Failed = true;
        } else if (front.Record->Unchecked) {
            SayRecordingUnchecked(front.Record->OutPath);
        } else if (const int signal = PcInterruptSignal(); signal != 0) {
            SayRecordingInterrupted(signal, front.Record->OutPath, RecordedSeconds(*front.Record));
        }
        front.Record.reset();
    }
    front.Window.reset();
}

// The run ended for a seek in the window (and no signal came): the PC is powered on again,
// the next run to be shown from the moment asked for. False when the run really ended.
bool RestartForSeek(FrontEnd& front) {
    if (!PcRestartRequested() || caughtSignal.load() != 0 || !front.Window)
        return false;
    const SeekRequest seek = WindowTakeSeek(*front.Window);
    if (seek.To == Seek::None)
        return false;
    PlanRunAfterSeek(front.Run, seek);
    WindowAwaitStart(*front.Window);
    PcPowerOn(front);
    // A signal that came while the last run ended ends this one at its first wait.
    if (const int signal = caughtSignal.load(); signal != 0)
        PcRequestInterrupt(signal);
    // Esc or a closed window while the last run ended for the seek ends this one at its first
    // wait, as Esc ends a run: the shutdown, the credits, status 0.
    else if (WindowEnding(*front.Window))
        PcRequestQuit();
    return true;
}

// What the demo tells of its run, onto the front end: scenes to the window's title, credits
// in code page 437 to the terminal, failures told in one line each.
class FrontEndHooks final : public DemoHooks {
  public:
    explicit FrontEndHooks(FrontEnd& front) : Front(front) {}

    void SceneStarted(int scene) override { FrontEndScene(Front, scene); }

    void WriteCredits(const char* text) override {
        EndProgressLine(Front);
        PrintCp437(text);
    }

    void Failed(const DemoFailure& failure) override {
        switch (failure.Kind) {
        case DemoFailureKind::NoSetup:
            SaySetupMissing();
            break;
        case DemoFailureKind::NoDevice:
            SoundFailed = true;
            if (FallBackSilent)
                SaySoundFallback(Front.Window->AudioError);
            else
                SaySoundDeviceFailed(Front.Window ? Front.Window->AudioError : std::string());
            break;
        case DemoFailureKind::FileMissing:
            // The process ends after this: the recording is finished and the window closed.
            CloseFrontEnd(Front);
            SayFileMissing(failure.File);
            break;
        case DemoFailureKind::SongNotLoaded:
            SaySongNotLoaded(failure.File, failure.Status);
            break;
        }
    }

    // Whether the sound output did not open, and whether the run then goes on silently.
    bool SoundFailed = false;
    bool FallBackSilent = false;

  private:
    FrontEnd& Front;
};

// Whether a window's run whose sound output cannot open goes on without sound: asked for by
// the launcher (TAV_NO_SOUND=silent) when it runs without a terminal, from a desktop's menu,
// where a failure said on standard error is seen by nobody.
bool SilentWhenNoSound(const FrontEnd& front) {
    const char* choice = std::getenv("TAV_NO_SOUND");
    return front.Window && choice != nullptr && std::strcmp(choice, "silent") == 0;
}

// The run again from power-on on the silent device, the window's title and a desktop
// notification saying why.
int RunSilentInstead(FrontEnd& front, const DemoOptions& options, FrontEndHooks& hooks,
                     DemoSettings& settings) {
    const std::string reason =
        front.Window->AudioError.empty() ? "no reason given" : front.Window->AudioError;
    front.Window->Standing = "no sound: " + reason;
    NotifyDesktop("TAV plays without sound", "The sound card's output cannot open (" + reason +
                                                 "). 'tav setup' picks another card.");
    PlanFrontEnd(front, options);
    if (!front.Run.ReachedStart)
        WindowAwaitStart(*front.Window);
    PcPowerOn(front);
    DemoReload();
    settings.Silent = true;
    return RunDemo(settings, hooks);
}

} // namespace

int RunDemoShown(const DemoOptions& options) {
    NameSdlAudio("TAV demo", "game");
    FrontEnd front;
    // The PC is on while the window opens: its first retrace is then due at once, and the
    // title picture goes on screen at the demo's first wait instead of up to a frame later.
    PlanFrontEnd(front, options);
    PcPowerOn(front);
    if (!OpenFrontEnd(front, options))
        return 1;
    FrontEndHooks hooks(front);
    DemoSettings settings;
    settings.Trace = options.Trace ? stderr : nullptr;
    settings.Silent = options.Silent;
    hooks.FallBackSilent = SilentWhenNoSound(front);
    int status = RunDemo(settings, hooks);
    if (hooks.SoundFailed && hooks.FallBackSilent && PcInterruptSignal() == 0)
        status = RunSilentInstead(front, options, hooks, settings);
    // A seek runs the demo again from power-on, loaded afresh.
    while (RestartForSeek(front)) {
        DemoReload();
        status = RunDemo(settings, hooks);
    }
    // Shots due after the run's end (--seconds, the song's end, a --start past it); a signal
    // says why the run ended already.
    if (PcInterruptSignal() == 0) {
        for (const Screenshot& shot : front.Shots)
            SayScreenshotMissed(shot.Path, shot.Seconds);
        front.Failed = front.Failed || !front.Shots.empty();
    }
    const int heard = StopSignalCount();
    CloseFrontEnd(front);
    if (front.Failed) // a recording or screenshot that failed, however the run ended
        status = 1;
    // A signal while the recording was being finished ends the demo as one during the run.
    if (StopSignalCount() != heard)
        status = 128 + StopSignal();
    return status;
}
