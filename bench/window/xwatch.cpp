// xwatch: runs a program and watches its window on the X server, not through the program.
//   xwatch first -- COMMAND...   milliseconds from exec until the window shows a pixel that
//                                is not black, then ends the program
//   xwatch scenes -- COMMAND...  the program's CPU use while each window title lasted (the
//                                demo names its scene there, before the time) and over the
//                                whole run
//   xwatch seeks -- COMMAND...   milliseconds from a key press to the new picture on the
//                                screen, seven times each way: Page Down, from a still
//                                picture to the scene after it, and Page Up, back until the
//                                picture is there again; then ends the program
// The program's window is the one whose _NET_WM_PID names it; its output is dropped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The program's user and system time in seconds, from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < all.size()) {
        const std::size_t end = all.find(' ', at);
        fields.push_back(all.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (fields.size() < 13)
        return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The process that says it owns window w (_NET_WM_PID), or 0.
long WindowPid(Display* d, Window w) {
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// The window (searched from the root down) of process pid, and its name.
Window FindWindow(Display* d, Window w, pid_t pid, std::string& name) {
    if (WindowPid(d, w) == pid) {
        char* n = nullptr;
        name.clear();
        if (XFetchName(d, w, &n) && n) {
            name = n;
            XFree(n);
        }
        return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; i++)
        found = FindWindow(d, children[i], pid, name);
    if (children)
        XFree(children);
    return found;
}

// True when the window is mapped and a pixel of the band of rows across its middle is not
// black. Reading only the band keeps the watching cheap for the X server and the program.
bool ShowsSomething(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.height < 8)
        return false;
    XImage* img =
        XGetImage(d, w, 0, a.height / 2 - 4, static_cast<unsigned>(a.width), 8, AllPlanes, ZPixmap);
    if (!img)
        return false;
    bool any = false;
    for (int y = 0; y < 8 && !any; y++)
        for (int x = 0; x < a.width && !any; x++)
            any = (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(img);
    return any;
}

// A hash of the band of rows across the window's middle; 0 when it cannot be read.
std::uint64_t BandHash(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.height < 8)
        return 0;
    XImage* img =
        XGetImage(d, w, 0, a.height / 2 - 4, static_cast<unsigned>(a.width), 8, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    std::uint64_t h = 14695981039346656037u;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < a.width; x++)
            h = (h ^ (XGetPixel(img, x, y) & 0xFFFFFF)) * 1099511628211u;
    XDestroyImage(img);
    return h;
}

// A key pressed and let go in window w, as a person's would reach it.
void PressKey(Display* d, Window w, KeySym key) {
    XKeyEvent ev{};
    ev.display = d;
    ev.window = w;
    ev.root = DefaultRootWindow(d);
    ev.subwindow = None;
    ev.time = CurrentTime;
    ev.same_screen = True;
    ev.keycode = XKeysymToKeycode(d, key);
    ev.type = KeyPress;
    XSendEvent(d, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&ev));
    ev.type = KeyRelease;
    XSendEvent(d, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&ev));
    XFlush(d);
}

// Milliseconds from pressing key until the band's hash is (want true) or is not (false) h;
// a negative number after 10 s.
double TimeToPicture(Display* d, Window w, KeySym key, std::uint64_t h, bool want) {
    const Clock::time_point pressed = Clock::now();
    PressKey(d, w, key);
    while (Ms(pressed, Clock::now()) < 10000) {
        const std::uint64_t now = BandHash(d, w);
        if (now != 0 && (now == h) == want)
            return Ms(pressed, Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The demo's scene in its title: what comes before the time ("demo - 3/6 - 1:42").
std::string SceneOf(const std::string& title) {
    const std::size_t first = title.find(" - ");
    const std::size_t second = first == std::string::npos ? first : title.find(" - ", first + 3);
    return second == std::string::npos ? title : title.substr(0, second);
}

void Report(const std::string& what, double seconds, double cpu) {
    std::printf("%-14s %7.1f s  CPU %6.2f s  %5.2f%% of one core\n", what.c_str(), seconds, cpu,
                100 * cpu / seconds);
    std::fflush(stdout);
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0 ||
        (std::strcmp(argv[1], "first") != 0 && std::strcmp(argv[1], "scenes") != 0 &&
         std::strcmp(argv[1], "seeks") != 0)) {
        std::fprintf(stderr, "usage: xwatch first|scenes|seeks -- COMMAND...\n");
        return 2;
    }
    const bool first = std::strcmp(argv[1], "first") == 0;
    const bool seeks = std::strcmp(argv[1], "seeks") == 0;
    Display* d = nullptr;
    for (int tries = 0; tries < 40 && !d; tries++) { // a busy server may turn a client away
        d = XOpenDisplay(nullptr);
        if (!d)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!d) {
        std::fprintf(stderr, "xwatch: no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors); // windows come and go while we look
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    const Window root = DefaultRootWindow(d);
    std::string title, last;
    Clock::time_point since = start;
    double cpuSince = 0;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        std::string name;
        const Window w = FindWindow(d, root, pid, name);
        if (seeks && w && ShowsSomething(d, w)) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::uint64_t still = BandHash(d, w);
            std::vector<double> on, back;
            for (int i = 0; i < 7; i++) {
                on.push_back(TimeToPicture(d, w, XK_Next, still, false));
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                back.push_back(TimeToPicture(d, w, XK_Prior, still, true));
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                std::printf("Page Down %7.1f ms   Page Up %7.1f ms\n", on.back(), back.back());
                std::fflush(stdout);
            }
            std::printf("median: Page Down %.1f ms, Page Up %.1f ms\n", Median(on), Median(back));
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            return 0;
        }
        if (first) {
            if (w && ShowsSomething(d, w)) {
                std::printf("%.1f\n", Ms(start, Clock::now()));
                kill(pid, SIGTERM);
                waitpid(pid, &status, 0);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        name = SceneOf(name);
        if (!seeks && w && name != last) {
            const Clock::time_point now = Clock::now();
            const double cpu = CpuSeconds(pid);
            if (!last.empty())
                Report(last, Ms(since, now) / 1000, cpu - cpuSince);
            last = name;
            since = now;
            cpuSince = cpu;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (first || seeks) {
        std::fprintf(stderr, "xwatch: the program ended before showing anything\n");
        return 1;
    }
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const Clock::time_point end = Clock::now();
    if (!last.empty())
        Report(last, Ms(since, end) / 1000, cpu - cpuSince);
    Report("whole run", Ms(start, end) / 1000, cpu);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
