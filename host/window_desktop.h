// What the window needs to know of the desktop it opens on: whether a window manager runs
// (full screen needs one to ask, or is done by hand), the room it has, and quiet probing of
// display drivers that are not there.
#pragma once

#include <cstdint>

struct SDL_Window;

// The name under which the desktop knows the program's windows (X11's WM_CLASS, Wayland's app
// id), "tav" as the desktop entry's StartupWMClass says: set before SDL's video starts. A
// name of the user's own in SDL's environment variables stands.
void NameDesktopWindows();

// The icon the windows carry (_NET_WM_ICON): size x size RGB pixels, which the caller keeps
// for the whole run. Without one a window has none.
void UseWindowIcon(const std::uint8_t* rgb, int size);
// Gives the window that icon.
void SetIconOf(SDL_Window* window);

// Replaces the Wayland client library's message handler before SDL probes for a Wayland
// display, so that the probe's failure on a desktop without one prints nothing; the window
// says in its own words when no display is found.
void QuietWaylandProbe();

// False on an X display without a window manager, where asking for full screen changes
// nothing; true wherever full screen is the desktop's to give.
bool HasWindowManager(SDL_Window* window);

// The window's place and size before full screen, to go back to.
struct WindowPlace {
    int X = 0, Y = 0, W = 0, H = 0;
};

// Full screen on or off. With a window manager it is SDL's desktop full screen; without one
// the window itself takes the whole display, without its border, and gives back the place
// and size it had (kept in windowed).
void SetFullscreen(SDL_Window* window, bool on, bool managed, WindowPlace& windowed);

// The largest scale up to the one asked for whose window (320 x scale by height x scale) fits
// the usable area of the display (the desktop less its panels), at least 1. usableW and
// usableH are 0 when the area is not known; the scale asked for is then kept.
int FittingScale(int scale, int height, int usableW, int usableH);
