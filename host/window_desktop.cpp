/*
 * Fits an SDL window to the desktop it opens on: class name, icon, full screen and opening size.
 * The icon's pixels are borrowed through file-level variables, so UseWindowIcon has to come before
 * SetIconOf. NameDesktopWindows and QuietWaylandProbe act on the whole process and have to run
 * before SDL's video starts. SetFullscreen is told by its caller whether a window manager is
 * there, which HasWindowManager finds out.
 */
#include "host/window_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>

namespace {

void QuietLog(const char*, va_list) {}

const std::uint8_t* IconRgb = nullptr;
int IconSize = 0;

} // namespace

void NameDesktopWindows() {
    setenv("SDL_VIDEO_X11_WMCLASS", "tav", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "tav", 0);
}

void UseWindowIcon(const std::uint8_t* rgb, int size) {
    IconRgb = rgb;
    IconSize = size;
}

void SetIconOf(SDL_Window* window) {
    if (IconRgb == nullptr)
        return;
    // The surface only borrows the packed rows of three bytes a pixel, so freeing it leaves them
    // alone. SDL keeps its own copy of the icon.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(IconRgb), IconSize, IconSize,
                                           24, IconSize * 3, SDL_PIXELFORMAT_RGB24);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void QuietWaylandProbe() {
    // The library SDL loads later is this one, already in the process.
    void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (wayland == nullptr)
        return;
    using Handler = void (*)(const char*, va_list);
    // Looking the function up at run time spares the program a link to Wayland. The library is not
    // closed again here, so the handler stays in force.
    auto setHandler =
        reinterpret_cast<void (*)(Handler)>(dlsym(wayland, "wl_log_set_handler_client"));
    if (setHandler != nullptr)
        setHandler(QuietLog);
}

bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL compares this version before it fills in the rest, so it has to be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    // A window manager that follows the desktop conventions names its check window on the
    // root window.
    Display* display = info.info.x11.display;
    // True asks only for an atom that exists: if nobody on this display has made it, no manager
    // has set the property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                       XA_WINDOW, &type, &format, &count, &after, &data);
    // A property that is not there also returns Success, with type None, so type, format and count
    // are checked too.
    const bool found = got == Success && type == XA_WINDOW && format == 32 && count == 1;
    if (data != nullptr)
        XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

void SetFullscreen(SDL_Window* window, bool on, bool managed, WindowPlace& windowed) {
    if (managed) {
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    if (on) {
        // Place and size are read before the border goes and the window moves. A width above 0
        // later tells that there is something to go back to.
        SDL_GetWindowPosition(window, &windowed.X, &windowed.Y);
        SDL_GetWindowSize(window, &windowed.W, &windowed.H);
        SDL_Rect bounds;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        if (SDL_GetDisplayBounds(display, &bounds) != 0)
            return;
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_RaiseWindow(window);
    } else if (windowed.W > 0) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, windowed.W, windowed.H);
        SDL_SetWindowPosition(window, windowed.X, windowed.Y);
    }
}

int FittingScale(int scale, int height, int usableW, int usableH) {
    if (usableW <= 0 || usableH <= 0)
        return scale;
    // Scale 3 at height 240 in a usable 800x600 gives min(3, 2, 2) = 2.
    return std::max(1, std::min({scale, usableW / 320, usableH / height}));
}
