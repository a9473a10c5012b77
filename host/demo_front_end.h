// The host a run of the demo is shown on: a window in real time, or nothing in virtual time,
// with screenshots and a recording taken at the display's retraces. It decorates the window
// or the headless host it holds.
//
// A run can be shown from any moment on. The PC then runs from power-on in virtual time with
// nothing presented and nothing played, and at the first retrace at or after that moment it
// goes live: the window's clock turns to real time and its sound starts there.
#pragma once

#include "host/demo_options.h"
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

// A scene of the demo has started: its start is kept for seeks, and the window's title
// names it.
void FrontEndScene(FrontEnd& front, int scene);
