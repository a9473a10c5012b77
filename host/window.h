// The window front end, in real time: an SDL2 window titled "demo" that shows the 320x200
// frame through the DAC at every retrace while mode 0x13 is on (black otherwise), at a 4:3
// aspect, letterboxed, scaled nearest-neighbour. Alt+Enter toggles full screen; closing the
// window, Ctrl+C or SIGTERM asks the program to end. Sound goes to the host's device.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct WindowOptions {
    bool Fullscreen = false;
    int Scale = 3; // the window opens at 320 x Scale by 240 x Scale (1 to 16)
};

struct WindowHost : Host {
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    bool Fullscreen = false;
    bool Dirty = true; // the window needs drawing even if the display is the same
    std::vector<std::uint8_t> Rgb;
    std::vector<std::uint8_t> Shown; // frame, colour table and mode last presented
    std::string AudioError;          // why the sound output did not open, if it did not

    WindowHost() = default;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;
    ~WindowHost() override;

    TimeMode Mode() const override { return TimeMode::Real; }
    void Retrace() override;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
};

// Opens the window. Returns nullptr and the reason in error when it cannot (no display, a
// scale out of range).
std::unique_ptr<WindowHost> OpenWindowHost(const WindowOptions& options, std::string& error);
