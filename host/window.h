// The window front end, in real time: an SDL2 window that shows the 320x200 frame through
// the DAC at every retrace while mode 0x13 is on (black otherwise), scaled as asked. Its
// keys belong to the host and never reach the program: Esc ends the run like closing the
// window, F11 and Alt+Enter toggle full screen, Pause and P pause the PC and its sound, F12
// saves what is shown as a PNG in the current folder. Left and Right, Page Up and Page Down,
// Home and (while paused) the full stop move through the run: the window notes the seek and
// ends the run, and the front end runs it again from power-on to the new moment. Sound goes
// to the host's device.
#pragma once

#include "host/portable/catch_up_audio.h"
#include "host/window_clip.h"
#include "host/window_desktop.h"
#include "host/window_scaling.h"
#include "pc/host.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;

enum class WindowKey {
    None,
    Quit,
    Fullscreen,
    Pause,
    Mute,
    Screenshot,
    ScreenshotShown, // the picture as the window shows it
    NextScaling,     // sharp, integer, nearest, crt in turn
    Clip,            // marks where a clip starts or ends
    Back,            // 10 s back
    Forward,         // 10 s on
    PreviousScene,   // to the start of the scene before
    NextScene,       // to the start of the scene after
    Restart,         // from power-on
    Step,            // while paused: one retrace on
};

struct WindowOptions {
    bool Fullscreen = false;
    int Scale = 3; // the window opens at 320 x Scale wide, as high as the picture's shape (1 to 16)
    Scaling Mode = Scaling::Sharp;
    bool Aspect = true;   // 4:3 as the PC's monitor showed it; false for square pixels
    bool Silent = false;  // the run's sound is the silent device's (for clips)
    std::string Settings; // where the settings are written when the window closes; "" for none
};

struct WindowHost : Host {
    SDL_Window* Window = nullptr;
    SDL_Surface* Canvas = nullptr; // 32-bit pixels, when the window's own are not
    WindowOptions Options;
    bool Fullscreen = false;
    bool Managed = true;  // a window manager gives full screen; otherwise the window takes it
    WindowPlace Windowed; // where the window was before full screen, without a manager
    bool Visible = false; // shown from the first picture on
    bool Dirty = true;    // the whole window needs drawing
    bool Paused = false;
    bool Muted = false;    // the device gets silence; the card plays on, so the song keeps its time
    int Scene = 0;         // for the title; 0 for none
    long TitleSecond = -1; // the PC's second that the title shows
    std::vector<std::uint8_t> Shown;    // frame, colour table and mode last presented
    std::vector<std::uint32_t> Colours; // the colour table in the window's pixel format
    Scaler Scaled;
    CatchUpAudio* Audio = nullptr;    // the open sound output, paused with the PC
    std::unique_ptr<AudioOut> Parked; // the device of the last run's sound, for the next
    AudioFormat ParkedFormat{};
    std::string AudioError;           // why the sound output did not open, if it did not
    bool CatchingUp = false;          // the run is not shown yet: its sound waits for WindowGoLive
    WindowKey Seek = WindowKey::None; // a seek that ended the run
    Ticks SeekFrom = 0;               // the PC time it was asked at
    int SeekSteps = 0;       // with the presses of its kind since: 10 s or scenes on (less back)
    bool LandPaused = false; // paused then: the next run goes live paused
    WindowClip Clip;

    WindowHost() = default;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;
    ~WindowHost() override;

    TimeMode Mode() const override { return TimeMode::Real; }
    void Retrace() override;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
};

// Opens the window (hidden until the first picture), no larger than the desktop's usable area
// (a smaller scale is said on standard error). Returns nullptr and the reason in error when
// it cannot (no display, a scale out of range).
std::unique_ptr<WindowHost> OpenWindowHost(const WindowOptions& options, std::string& error);

// The window's title names the program, the scene that runs and the PC's time:
// "demo - 3/6 - 1:42".
void SetWindowScene(WindowHost& host, int scene);

// The run has caught up on the stretch before its start: the sound starts from here, paused
// if the seek that led here was asked while paused.
void WindowGoLive(WindowHost& host);

// What a key pressed in the window does: an SDL key code and its modifiers.
WindowKey WindowKeyFor(int sym, unsigned mod);
