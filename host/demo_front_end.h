// How a run of the demo is shown: a window in real time, or nothing in virtual time, with
// screenshots and a recording taken at the display's retraces.
//
// A run can be shown from any moment on. The PC then runs from power-on in virtual time with
// nothing presented and nothing played, and at the first retrace at or after that moment it
// goes live: the window's clock turns to real time and its sound starts there. A seek in the
// window ends the run (PcRestart) and runs the demo again from power-on to the new moment.
#pragma once

#include "host/demo_options.h"
#include "host/headless.h"
#include "host/recorder.h"
#include "host/window.h"
#include "pc/host.h"

#include <memory>
#include <vector>

struct FrontEnd : Host {
    std::unique_ptr<WindowHost> Window;
    HeadlessHost Headless;
    std::unique_ptr<Recorder> Record;
    std::vector<Screenshot> Shots; // still to take, in time order
    bool Progress = false;         // a progress line for the recording on the terminal
    Ticks NextProgress = 0;
    Ticks End = 0; // the PC time at which --seconds ends the run; 0 for none
    bool Failed = false;
    Ticks StartAt = 0;  // the run is shown from the first retrace at or after this PC time
    int StartScene = 0; // and not before this scene has started (for a scene not seen yet)
    bool Live = true;   // shown: the run has reached its start
    int Scene = 0;      // the scene that runs, 1 to 6; 0 before the first
    static constexpr Ticks Unseen = ~Ticks{0};
    Ticks SceneStarts[7] = {Unseen, Unseen, Unseen, Unseen, Unseen, Unseen, Unseen};

    Host& Inner() { return Window ? static_cast<Host&>(*Window) : Headless; }
    bool RealTime = false; // a window: set before the PC powers on

    TimeMode Mode() const override { return RealTime && Live ? TimeMode::Real : TimeMode::Virtual; }
    void ModeChanged(byte mode) override { Inner().ModeChanged(mode); }
    bool PollKey(word& key) override { return Inner().PollKey(key); }
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
    void Retrace() override;
};

// Whether the options ask for a window, in real time.
bool WantsWindow(const DemoOptions& options);

// Before the PC powers on: where the run starts (--start) and ends (--seconds).
void PlanFrontEnd(FrontEnd& front, const DemoOptions& options);

// Opens what the options ask for: the window, or the recorder, or nothing, once the PC is on.
// False, with the reason printed, when it cannot. From here on INT, TERM and HUP interrupt
// the run on the PC (PcInterruptSignal) instead of ending the process.
bool OpenFrontEnd(FrontEnd& front, const DemoOptions& options);

// The run ended for a seek in the window (and no signal came): the PC is powered on again,
// the next run to be shown from the moment asked for. False when the run really ended.
bool RestartForSeek(FrontEnd& front);

// Ends what the front end started: the recording is finished and the window closed.
void CloseFrontEnd(FrontEnd& front);

// A scene of the demo has started: the window's title names it.
void FrontEndScene(FrontEnd& front, int scene);

// One line on standard error for a file the demo could not open: its name and the folder
// the demo looked in.
void SayFileMissing(const char* file);

// One line on standard error for a sound that did not start, with the ways on: setupMissing
// when SOUND.CFG holds no record, otherwise the reason the host's sound output gave.
void SaySoundFailed(const FrontEnd& front, bool setupMissing);
