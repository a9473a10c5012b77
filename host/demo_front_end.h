// The host a run of the demo is shown on: a window in real time, or nothing in virtual time,
// with screenshots and a recording taken at the display's retraces. It decorates the window
// or the headless host it holds.
//
// A run can be shown from any moment on (host/portable/run_start.h): until it reaches its
// start nothing is presented or played, and from there the window's clock turns to real time
// and its sound starts.
#pragma once

#include "host/demo_options.h"
#include "host/portable/run_start.h"
#include "host/recorder.h"
#include "host/sound/headless.h"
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
    RunProgress Run;       // where the run is shown from, and whether it is yet
    bool RealTime = false; // a window: set before the PC powers on

    Host& WindowOrHeadless() { return Window ? static_cast<Host&>(*Window) : Headless; }

    TimeMode Mode() const override {
        return RealTime && Run.ReachedStart ? TimeMode::Real : TimeMode::Virtual;
    }
    void ModeChanged(byte mode) override { WindowOrHeadless().ModeChanged(mode); }
    bool PollKey(word& key) override { return WindowOrHeadless().PollKey(key); }
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
    void Retrace() override;
};

// A scene of the demo has started: its start is kept for seeks, and the window's title
// names it.
void FrontEndScene(FrontEnd& front, int scene);
