// window_cuts: when the demo's window showed the first picture of each scene, as the X server
// saw it.
//   window_cuts PID
// Waits up to 30 s for the window whose _NET_WM_PID is PID, then watches it: the window names
// its scene in its title ("demo - N/6 - ...") as the scene starts, before it draws the scene's
// first picture, so the first change to the window's contents after a title that names a new
// scene is that picture. For each prints "scene N MS" on standard output as it comes, MS the
// system's clock then in milliseconds since 1970. Ends with status 0 when the window goes, 2
// when it never came or the X server has no DAMAGE extension.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The X server's errors about a window that has just gone are expected: the events say so.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

long PidOf(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return pid;
}

Window FindWindow(Display* display, Window under, Atom pidAtom, long pid) {
    if (PidOf(display, under, pidAtom) == pid)
        return under;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(display, under, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == None; i++)
            found = FindWindow(display, children[i], pidAtom, pid);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

std::string TitleOf(Display* display, Window window, Atom nameAtom, Atom utf8) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, nameAtom, 0, 256, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return title;
}

// The scene the title names, 0 for none.
int SceneOf(const std::string& title) {
    int scene = 0;
    return std::sscanf(title.c_str(), "demo - %d/6", &scene) == 1 ? scene : 0;
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_cuts PID\n");
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_cuts: no display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "window_cuts: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window window = None;
    for (int tries = 0; tries < 3000 && window == None; tries++) {
        window = FindWindow(display, DefaultRootWindow(display), pidAtom, pid);
        if (window == None)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (window == None) {
        std::fprintf(stderr, "window_cuts: no window of process %ld\n", pid);
        return 2;
    }
    XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    int shown = SceneOf(TitleOf(display, window, nameAtom, utf8));
    int pending = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify)
            return 0;
        if (event.type == PropertyNotify && event.xproperty.atom == nameAtom) {
            const int scene = SceneOf(TitleOf(display, window, nameAtom, utf8));
            if (scene > 0 && scene != shown)
                pending = scene;
        } else if (event.type == damageEvent + XDamageNotify) {
            XDamageSubtract(display, damage, None, None);
            if (pending > 0) {
                std::printf("scene %d %.1f\n", pending, NowMs());
                std::fflush(stdout);
                shown = pending;
                pending = 0;
            }
        }
    }
}
