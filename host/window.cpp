#include "host/window.h"

#include "host/portable/command_names.h"
#include "host/portable/display_rgb.h"
#include "host/screenshot_file.h"
#include "host/sound/audio.h"
#include "host/window_settings.h"
#include "host/window_shot.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The display's state at this retrace, compared with what the window shows.
std::vector<std::uint8_t> DisplayNow;

// A picture shows at the retrace nearest the moment its sound is heard.
constexpr double HalfRetraceMs = 1000.0 / 70 / 2;

// The sound output as the card holds it; the window keeps a pointer to pause it with the PC
// and to start it when the run reaches its start.
struct WindowAudio : CatchUpAudio {
    WindowHost& Owner;
    WindowAudio(std::unique_ptr<AudioOut> inner, const AudioFormat& format, WindowHost& owner)
        : CatchUpAudio(std::move(inner), format, owner.BeforeStart), Owner(owner) {
        Owner.Audio = this;
    }
    // The device stays open, paused, for the next run: closing and opening one again can take
    // a second with some sound servers, and a seek runs the demo again at once.
    // Muted, the device gets silence of the same length instead.
    void Write(const void* frames, std::uint32_t count) override {
        if (!Owner.Muted) {
            CatchUpAudio::Write(frames, count);
            return;
        }
        Silence.assign(count * FrameBytes, Format.Bits == 8 ? 0x80 : 0);
        CatchUpAudio::Write(Silence.data(), count);
    }
    std::vector<std::uint8_t> Silence;
    ~WindowAudio() override {
        if (Owner.Audio == this)
            Owner.Audio = nullptr;
        Device->SetPaused(true);
        Owner.IdleDevice = std::move(Device);
        Owner.IdleDeviceFormat = Format;
    }
};

// How long the title tells where a screenshot went.
constexpr std::uint32_t NoteMilliseconds = 4000;

void UpdateTitle(WindowHost& host) {
    char title[64] = "demo";
    host.TitleSecond = static_cast<long>(PcNow() / PitHz);
    if (host.ShownScene > 0)
        std::snprintf(title, sizeof title, "demo - %d/6 - %ld:%02ld", host.ShownScene,
                      host.TitleSecond / 60, host.TitleSecond % 60);
    std::string text = title;
    if (host.Paused)
        text += " (paused)";
    if (host.Muted)
        text += " (muted)";
    if (!host.Standing.empty())
        text += " - " + host.Standing;
    if (!host.Clip.Note.empty())
        text += " - " + host.Clip.Note;
    if (!host.Note.empty() && SDL_GetTicks() < host.NoteUntil)
        text += " - " + host.Note;
    else
        host.Note.clear();
    SDL_SetWindowTitle(host.Window, text.c_str());
}

void FillBlack(std::uint32_t* pixels, int pitch, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0)
        return;
    for (int y = r.y; y < r.y + r.h; y++)
        std::memset(pixels + static_cast<std::ptrdiff_t>(y) * pitch + r.x, 0,
                    static_cast<std::size_t>(r.w) * sizeof *pixels);
}

// Draws what host.Shown holds into the window: the whole window when it is dirty, otherwise
// only what shows the part of the frame that changed (the black around it stays).
void Draw(WindowHost& host, const SourceBox& part) {
    SDL_Surface* window = SDL_GetWindowSurface(host.Window);
    bool full = host.Dirty;
    host.Dirty = true; // until this drawing is done
    if (window == nullptr)
        return;
    SDL_Surface* target = window;
    if (window->format->BytesPerPixel != 4) {
        if (host.Canvas == nullptr || host.Canvas->w != window->w || host.Canvas->h != window->h) {
            SDL_FreeSurface(host.Canvas);
            host.Canvas = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32,
                                                         SDL_PIXELFORMAT_XRGB8888);
            if (host.Canvas == nullptr)
                return;
            full = true;
        }
        target = host.Canvas;
    }
    const bool graphics = host.Shown[0] == 0x13;
    if (graphics) {
        std::uint8_t rgb[768];
        DacToRgb(host.Shown.data() + SnapshotDac, rgb);
        host.Colours.resize(256);
        for (int i = 0; i < 256; i++)
            host.Colours[static_cast<std::size_t>(i)] =
                SDL_MapRGB(target->format, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }

    const PictureRect pr =
        PictureRectFor(window->w, window->h, host.Options.Mode, host.Options.Aspect);
    const SDL_Rect picture{pr.X, pr.Y, pr.W, pr.H};
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
        return;
    auto* pixels = static_cast<std::uint32_t*>(target->pixels);
    const int pitch = target->pitch / 4;
    if (full) {
        const SDL_Rect bands[] = {
            {0, 0, window->w, picture.y},
            {0, picture.y, picture.x, picture.h},
            {picture.x + picture.w, picture.y, window->w - picture.x - picture.w, picture.h},
            {0, picture.y + picture.h, window->w, window->h - picture.y - picture.h}};
        for (const SDL_Rect& band : bands)
            FillBlack(pixels, pitch, band);
    }
    SDL_Rect drawn = picture;
    if (graphics) {
        const PictureRect r =
            ScaleFrame(host.Shown.data() + SnapshotFrame, host.Colours.data(), pixels, pitch, pr,
                       host.Options.Mode, host.Scaled, full ? WholeFrame : part);
        drawn = {r.X, r.Y, r.W, r.H};
    } else {
        FillBlack(pixels, pitch, picture);
    }
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    if (target != window)
        SDL_BlitSurface(target, nullptr, window, nullptr);
    if (full)
        SDL_UpdateWindowSurface(host.Window);
    else if (drawn.w > 0 && drawn.h > 0)
        SDL_UpdateWindowSurfaceRects(host.Window, &drawn, 1);
    host.Dirty = false;
}

double HostMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long after now the sound of the picture drawn since the last retrace is heard, in ms:
// the program drew it from where the song stood in what the card had mixed, which the device
// plays once it has taken what comes before, and then holds for as long again. Negative
// without sound, or paused: the picture shows at once.
double SoundDelayMs(WindowHost& host) {
    if (host.Audio == nullptr || host.Paused)
        return -1;
    const std::uint64_t played = host.Audio->FramesPlayed();
    const std::uint64_t mixed = host.Audio->Written;
    const std::uint64_t ahead = mixed > played ? mixed - played : 0;
    return static_cast<double>(ahead + host.LatencyFrames) * 1000.0 / host.Audio->Format.Rate;
}

// Holds the display's picture until its sound is heard, unless it is the one held last (or,
// with none held, the one shown) in the same scene: a still picture is compared where it lies,
// not copied at every retrace.
void HoldChangedPicture(WindowHost& host, double delay) {
    const bool none = host.Held.Waiting.empty();
    const std::vector<std::uint8_t>& last = none ? host.Shown : host.Held.Waiting.back().Picture;
    const int lastScene = none ? host.ShownScene : host.Held.Waiting.back().Scene;
    if (lastScene == host.Scene && DisplayMatches(last))
        return;
    DisplaySnapshot(DisplayNow);
    const double at = HostMs();
    HoldPicture(host.Held, DisplayNow, host.Scene, at, at + delay);
}

// Draws the display into the window, unless it shows that already: most scenes keep one
// picture for many seconds, and drawing costs far more than comparing. While a card plays,
// each picture waits until its sound is heard. The window appears with the first picture,
// so nothing black comes before it.
void Present(WindowHost& host) {
    std::vector<std::uint8_t>& now = DisplayNow;
    const double delay = SoundDelayMs(host);
    int scene = host.Scene;
    if (delay < 0) {
        DropPictures(host.Held);
        DisplaySnapshot(now);
    } else {
        HoldChangedPicture(host, delay);
        if (!TakeDuePicture(host.Held, HostMs(), HalfRetraceMs, now, scene)) {
            if (host.Dirty && host.Visible)
                Draw(host, WholeFrame);
            return;
        }
    }
    if (scene != host.ShownScene) {
        host.ShownScene = scene;
        UpdateTitle(host);
    }
    if (!host.Dirty && now == host.Shown)
        return;
    if (!host.Visible) {
        const byte* frame = now.data() + SnapshotFrame;
        const byte* end = now.data() + SnapshotDac;
        if (now[0] != 0x13 || std::find_if(frame, end, [](byte b) { return b != 0; }) == end)
            return;
        SDL_ShowWindow(host.Window);
        host.Visible = true;
        host.Dirty = true;
    }
    // Only the pixels that changed need drawing, unless the colours or the mode changed too.
    const bool sameColours =
        now[0] == 0x13 && host.Shown.size() == now.size() && host.Shown[0] == 0x13 &&
        std::equal(now.begin() + SnapshotDac, now.end(), host.Shown.begin() + SnapshotDac);
    const SourceBox part =
        sameColours ? ChangedBox(host.Shown.data() + SnapshotFrame, now.data() + SnapshotFrame)
                    : WholeFrame;
    host.Shown.swap(now);
    Draw(host, part);
}

void ToggleFullscreen(WindowHost& host) {
    host.Fullscreen = !host.Fullscreen;
    SetFullscreen(host.Window, host.Fullscreen, host.Managed, host.Windowed);
    host.Dirty = true;
}

void SetPaused(WindowHost& host, bool paused) {
    // The pictures that wait wait on with their sound, which the device holds meanwhile.
    if (paused)
        host.PausedAtMs = HostMs();
    else
        DelayPictures(host.Held, HostMs() - host.PausedAtMs);
    host.Paused = paused;
    PauseRun(host.Audio, paused);
    UpdateTitle(host);
}

std::string AbsolutePath(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    return ec ? name : full.string();
}

// F12: a new PNG where the key's files go (KeptFilesFolder); said on standard error and for a
// few seconds in the title, which a desktop's user sees.
void SaveScreenshot(WindowHost& host) {
    std::vector<std::uint8_t> rgb(std::size_t{DisplayWidth} * DisplayHeight * 3);
    DisplayToRgb(rgb.data());
    std::string error;
    const std::string path =
        SaveNewPng(KeptFilesFolder() + "demo", rgb.data(), DisplayWidth, DisplayHeight, error);
    if (path.empty()) {
        std::fprintf(stderr, "%s: no screenshot: %s\n", DemoCommand().c_str(), error.c_str());
        host.Note = "no screenshot: " + error;
    } else {
        std::fprintf(stderr, "%s: screenshot saved as %s\n", DemoCommand().c_str(),
                     AbsolutePath(path).c_str());
        host.Note = "saved " + AbsolutePath(path);
    }
    host.NoteUntil = SDL_GetTicks() + NoteMilliseconds;
    UpdateTitle(host);
}

// Notes where to go and ends the run; the front end runs the demo again to get there. The
// sound stops at once, so nothing of the old place is heard while the run ends.
// A seek of the same kind asked before the run has ended for the last adds to its target.
void RequestSeek(WindowHost& host, const WindowKeyPress& press) {
    if (host.Seek.To != Seek::None) {
        AddSeek(host.Seek, press.To);
        return;
    }
    if (PcQuitRequested())
        return;
    const SeekRequest seek = SeekForKey(press, PcNow(), host.Paused, host.Scene);
    if (seek.To == Seek::None)
        return;
    host.Seek = seek;
    host.Note.clear(); // a screenshot's place is told no longer at the new place
    if (host.Audio)
        host.Audio->SetPaused(true);
    PcRequestRestart();
}

void HandleEvent(WindowHost& host, const SDL_Event& ev) {
    if (ev.type == SDL_QUIT) {
        host.Ending = true;
        PcRequestQuit();
    } else if (ev.type == SDL_WINDOWEVENT) {
        // Only what loses or resizes the picture needs it drawn anew; the pointer coming and
        // going, focus and moves do not.
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            host.Dirty = true;
            break;
        default:
            break;
        }
    } else if (ev.type == SDL_KEYDOWN) {
        const WindowKeyPress press = WindowKeyFor(ev.key.keysym.sym, ev.key.keysym.mod);
        // Held, only Left and Right repeat.
        if (ev.key.repeat && press.To != Seek::Back && press.To != Seek::Forward)
            return;
        switch (press.Key) {
        case WindowKey::Quit:
            host.Ending = true;
            PcRequestQuit();
            break;
        case WindowKey::Fullscreen:
            ToggleFullscreen(host);
            break;
        case WindowKey::Pause:
            SetPaused(host, !host.Paused);
            break;
        case WindowKey::Mute:
            host.Muted = !host.Muted;
            UpdateTitle(host);
            break;
        case WindowKey::Screenshot:
            SaveScreenshot(host);
            break;
        case WindowKey::ScreenshotShown:
            SaveShownPicture(host.Window);
            break;
        case WindowKey::NextScaling:
            host.Options.Mode = NextScaling(host.Options.Mode);
            host.Dirty = true;
            break;
        case WindowKey::Clip:
            ClipKey(host.Clip, PcNow());
            UpdateTitle(host);
            break;
        case WindowKey::Seek:
            RequestSeek(host, press);
            break;
        case WindowKey::None:
            break;
        }
    }
}

void HandleEvents(WindowHost& host) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
        HandleEvent(host, ev);
    // While paused the program waits here, at a retrace: the picture stays and is redrawn
    // when the window needs it.
    while (host.Paused && !PcQuitRequested()) {
        if (SDL_WaitEventTimeout(&ev, 100))
            HandleEvent(host, ev);
        if (PollClip(host.Clip) || (!host.Note.empty() && SDL_GetTicks() >= host.NoteUntil))
            UpdateTitle(host);
        if (host.Dirty && host.Visible)
            Draw(host, WholeFrame);
    }
    // A run that ends goes on to its end unpaused; one that ends for a seek keeps its sound
    // stopped.
    if (host.Paused && host.Seek.To == Seek::None)
        SetPaused(host, false);
    else if (host.Paused)
        PcSetPaused(false);
}

} // namespace

WindowKeyPress WindowKeyFor(int sym, unsigned mod) {
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (sym) {
    case SDLK_ESCAPE:
        return {WindowKey::Quit};
    case SDLK_F11:
        return {WindowKey::Fullscreen};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return {alt ? WindowKey::Fullscreen : WindowKey::None};
    case SDLK_PAUSE:
    case SDLK_SPACE:
        return {WindowKey::Pause};
    case SDLK_p:
        return {alt || ctrl ? WindowKey::None : WindowKey::Pause};
    case SDLK_m:
        return {alt || ctrl ? WindowKey::None : WindowKey::Mute};
    case SDLK_F12:
        return {(mod & KMOD_SHIFT) != 0 ? WindowKey::ScreenshotShown : WindowKey::Screenshot};
    case SDLK_F10:
        return {WindowKey::Clip};
    case SDLK_F9:
        return {WindowKey::NextScaling};
    case SDLK_LEFT:
        return {WindowKey::Seek, Seek::Back};
    case SDLK_RIGHT:
        return {WindowKey::Seek, Seek::Forward};
    case SDLK_PAGEUP:
        return {WindowKey::Seek, Seek::PreviousScene};
    case SDLK_PAGEDOWN:
        return {WindowKey::Seek, Seek::NextScene};
    case SDLK_HOME:
        return {WindowKey::Seek, Seek::Restart};
    case SDLK_PERIOD:
        if (alt || ctrl)
            return {};
        return {WindowKey::Seek, Seek::Step};
    default:
        return {WindowKey::None};
    }
}

SeekRequest SeekForKey(const WindowKeyPress& press, Ticks now, bool paused, int scene) {
    SeekRequest seek{press.Key == WindowKey::Seek ? press.To : Seek::None, now, paused};
    if ((seek.To == Seek::NextScene && scene >= 6) || (seek.To == Seek::Step && !paused))
        seek.To = Seek::None;
    return seek;
}

WindowHost::~WindowHost() {
    EndClip(Clip, PcInterruptSignal() != 0);
    std::string error;
    if (!Options.Settings.empty() &&
        !WriteWindowSettings(Options.Settings,
                             {Options.Mode, Options.Scale, Options.Aspect, Fullscreen}, error))
        std::fprintf(stderr, "%s: the window's settings were not kept: %s\n", DemoCommand().c_str(),
                     error.c_str());
    IdleDevice.reset();
    if (Canvas)
        SDL_FreeSurface(Canvas);
    if (Window) {
        SDL_DestroyWindow(Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void WindowHost::Retrace() {
    Present(*this);
    if (PollClip(Clip) || static_cast<long>(PcNow() / PitHz) != TitleSecond ||
        (!Note.empty() && SDL_GetTicks() >= NoteUntil))
        UpdateTitle(*this);
    HandleEvents(*this);
}

std::unique_ptr<AudioOut> WindowHost::OpenAudio(const AudioFormat& format) {
    std::unique_ptr<AudioOut> out;
    if (IdleDevice && IdleDeviceFormat == format) {
        out = std::move(IdleDevice);
        out->Discard();
        out->SetPaused(false);
    } else {
        IdleDevice.reset();
        out = OpenSdlAudio(format, AudioError);
    }
    if (!out)
        return nullptr;
    LatencyFrames = SdlDeviceFrames(format.Rate) + format.Rate * SoundServerRoomMs / 1000;
    return std::make_unique<WindowAudio>(std::move(out), format, *this);
}

void WindowAwaitStart(WindowHost& host) {
    host.BeforeStart = true;
}

void WindowRunShown(WindowHost& host, bool paused) {
    host.BeforeStart = false;
    DropPictures(host.Held);
    if (paused) {
        host.Paused = true;
        PcSetPaused(true);
    }
    UpdateTitle(host);
}

SeekRequest WindowTakeSeek(WindowHost& host) {
    const SeekRequest seek = host.Seek;
    host.Seek = SeekRequest{};
    return seek;
}

bool WindowEnding(const WindowHost& host) {
    return host.Ending;
}

void SetWindowScene(WindowHost& host, int scene) {
    host.Scene = scene; // the title names it with its first picture
}

std::unique_ptr<WindowHost> OpenWindowHost(const WindowOptions& options, std::string& error) {
    if (options.Scale < 1 || options.Scale > 16) {
        error = "window scale must be 1 to 16";
        return nullptr;
    }
    // Signals belong to the front end, which tells an interruption from a normal end.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    NameDesktopWindows();
    QuietWaylandProbe();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; only take them on request.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        error = "no display found";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto host = std::make_unique<WindowHost>();
    host->Options = options;
    host->Clip.Silent = options.Silent;
    host->Fullscreen = options.Fullscreen;
    // SDL's own window surface: the picture is scaled here, so no renderer is needed, and a
    // GL one that falls back to software rasterising would cost many times more.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const int height = options.Aspect ? 240 : DisplayHeight;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, 0, 0};
    const int scale = FittingScale(options.Scale, height, usable.w, usable.h);
    if (scale < options.Scale)
        std::fprintf(stderr,
                     "%s: a window at scale %d does not fit the desktop's %dx%d; it opens at "
                     "scale %d\n",
                     DemoCommand().c_str(), options.Scale, usable.w, usable.h, scale);
    host->Window =
        SDL_CreateWindow("demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                         height * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!host->Window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SetIconOf(host->Window);
    host->Managed = HasWindowManager(host->Window);
    if (options.Fullscreen)
        SetFullscreen(host->Window, true, host->Managed, host->Windowed);
    return host;
}
