#include "programs/demo/run.h"

#include "demo/demo.h"
#include "host/demo_front_end.h"
#include "host/print_cp437.h"
#include "pc/pc.h"
#include "process/stop_signals.h"
#include "programs/demo/messages.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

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

// Opens what the options ask for: the window, or the recorder, or nothing, once the PC is on.
// False, with the reason told, when it cannot.
bool OpenFrontEnd(FrontEnd& front, const DemoOptions& options) {
    std::string error;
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

// Ends what the front end started: the recording is finished and the window closed.
void CloseFrontEnd(FrontEnd& front) {
    if (front.Record) {
        if (front.Progress)
            std::fputc('\n', stderr);
        std::string error;
        if (!FinishRecorder(*front.Record, error)) {
            SayCannotFinishRecording(front.Record->OutPath, error);
            front.Failed = true;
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
    return true;
}

// What the demo tells of its run, onto the front end: scenes to the window's title, credits
// in code page 437 to the terminal, failures told in one line each.
class FrontEndHooks final : public DemoHooks {
  public:
    explicit FrontEndHooks(FrontEnd& front) : Front(front) {}

    void SceneStarted(int scene) override { FrontEndScene(Front, scene); }

    void WriteCredits(const char* text) override { PrintCp437(text); }

    void Failed(const DemoFailure& failure) override {
        switch (failure.Kind) {
        case DemoFailureKind::NoSetup:
            SaySetupMissing();
            break;
        case DemoFailureKind::NoDevice:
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

  private:
    FrontEnd& Front;
};

} // namespace

int RunDemoShown(const DemoOptions& options) {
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
    int status = RunDemo(settings, hooks);
    // A seek runs the demo again from power-on, loaded afresh.
    while (RestartForSeek(front)) {
        DemoReload();
        status = RunDemo(settings, hooks);
    }
    CloseFrontEnd(front);
    if (front.Failed) // a recording or screenshot that failed, however the run ended
        status = 1;
    return status;
}
