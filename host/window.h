// The window front end, in real time: an SDL2 window that shows the 320x200 frame through
// the DAC at every retrace while mode 0x13 is on (black otherwise), scaled as asked. Its
// keys belong to the host and never reach the program: Esc ends the run like closing the
// window, F11 and Alt+Enter toggle full screen, Pause, P and Space pause the PC and its
// sound, M mutes, F9 changes the scaling, F12 saves what is shown as a PNG in the current
// folder (Shift+F12 as the window shows it), F10 marks a clip's start and end. Left and Right
// (repeating when held), Page Up and Page Down, Home and (while paused) the full stop move
// through the run: the window notes the seek, adds presses of its kind that follow before the
// run has ended, and ends the run; the front end takes the seek and runs the demo again from
// power-on to the moment it leads to. Sound goes to the host's device. The settings are
// written back when the window closes, when it was given a file for them.
#pragma once

#include "host/portable/catch_up_audio.h"
#include "host/portable/picture_queue.h"
#include "host/portable/run_start.h"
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
    Seek,
};

struct WindowKeyPress {
    WindowKey Key = WindowKey::None;
    Seek To = Seek::None; // for WindowKey::Seek: which seek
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
    int Scene = 0;         // the scene that runs; 0 for none
    int ShownScene = 0;    // the scene of the picture shown, which the title names
    long TitleSecond = -1; // the PC's second that the title shows
    std::string Note;      // said in the title for a moment: where F12 saved
    std::uint32_t NoteUntil = 0;        // until then, in SDL's milliseconds
    std::string Standing;               // said in the title all along: why there is no sound
    std::vector<std::uint8_t> Shown;    // the display last presented (DisplaySnapshot)
    PictureQueue Held;                  // pictures waiting for their sound
    std::uint32_t LatencyFrames = 0;    // what the device holds after taking it, about
    double PausedAtMs = 0;              // when the pause began, on the host's clock
    std::vector<std::uint32_t> Colours; // the colour table in the window's pixel format
    Scaler Scaled;
    CatchUpAudio* Audio = nullptr; // the open sound output, paused with the PC
    // The device of the last run's sound, kept open and paused for the next run.
    std::unique_ptr<AudioOut> IdleDevice;
    AudioFormat IdleDeviceFormat{};
    std::string AudioError;   // why the sound output did not open, if it did not
    bool BeforeStart = false; // the run has not reached its start: its sound waits
    SeekRequest Seek;         // the seek that ended the run, until the front end takes it
    bool Ending = false;      // Esc or the window closed: a run started for a seek ends at once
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

// The scene that runs. The window's title names the program, the scene of the picture shown
// and the PC's time: "demo - 3/6 - 1:42".
void SetWindowScene(WindowHost& host, int scene);

// The next run starts later than power-on: a sound output opened before it reaches its start
// waits for WindowRunShown.
void WindowAwaitStart(WindowHost& host);

// The run has reached its start, its sound started (StartShowing): the window shows it from
// here, paused when asked.
void WindowRunShown(WindowHost& host, bool paused);

// The seek that ended the run, if one did (Seek::None otherwise); the window forgets it.
SeekRequest WindowTakeSeek(WindowHost& host);
// Whether the user has asked to end (Esc, the window closed), also while a seek was under way.
bool WindowEnding(const WindowHost& host);

// What a key pressed in the window does: an SDL key code and its modifiers.
WindowKeyPress WindowKeyFor(int sym, unsigned mod);

// The seek a key asks for at PC time now, the run paused or not, in the scene that runs:
// Seek::None for a key that is not a seek, the full stop while running and Page Down in the
// last scene.
SeekRequest SeekForKey(const WindowKeyPress& press, Ticks now, bool paused, int scene);
