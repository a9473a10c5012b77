#include "host/window.h"

#include "host/portable/display_rgb.h"
#include "host/screenshot_file.h"
#include "host/sound/audio.h"
#include "host/window_settings.h"
#include "host/window_shot.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The sound output as the card holds it; the window keeps a pointer to pause it with the PC
// and to start it when the run goes live.
struct WindowAudio : CatchUpAudio {
    WindowHost& Owner;
    WindowAudio(std::unique_ptr<AudioOut> inner, const AudioFormat& format, WindowHost& owner)
        : CatchUpAudio(std::move(inner), format, owner.CatchingUp), Owner(owner) {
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
        Live->SetPaused(true);
        Owner.Parked = std::move(Live);
        Owner.ParkedFormat = Format;
    }
};

bool SameFormat(const AudioFormat& a, const AudioFormat& b) {
    return a.Rate == b.Rate && a.Channels == b.Channels && a.Bits == b.Bits;
}

void UpdateTitle(WindowHost& host) {
    char title[64] = "demo";
    host.TitleSecond = static_cast<long>(PcNow() / PitHz);
    if (host.Scene > 0)
        std::snprintf(title, sizeof title, "demo - %d/6 - %ld:%02ld", host.Scene,
                      host.TitleSecond / 60, host.TitleSecond % 60);
    std::string text = title;
    if (host.Paused)
        text += " (paused)";
    if (host.Muted)
        text += " (muted)";
    if (!host.Clip.Note.empty())
        text += " - " + host.Clip.Note;
    SDL_SetWindowTitle(host.Window, text.c_str());
}

// The display's state as it affects the picture: the frame, the colour table and the mode.
void Snapshot(std::vector<std::uint8_t>& out) {
    const std::size_t frame = std::size_t{DisplayWidth} * DisplayHeight;
    out.resize(frame + 768 + 1);
    std::memcpy(out.data(), MK_FP(0xA000, 0), frame);
    std::memcpy(out.data() + frame, PcDac(), 768);
    out[frame + 768] = BiosVideoMode();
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
    const std::size_t frame = std::size_t{DisplayWidth} * DisplayHeight;
    const byte* dac = host.Shown.data() + frame;
    std::uint8_t rgb[768];
    DacToRgb(dac, rgb);
    host.Colours.resize(256);
    for (int i = 0; i < 256; i++)
        host.Colours[static_cast<std::size_t>(i)] =
            SDL_MapRGB(target->format, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);

    const PictureRect pr =
        PictureRectFor(window->w, window->h, host.Options.Mode, host.Options.Aspect);
    const SDL_Rect picture{pr.X, pr.Y, pr.W, pr.H};
    const bool graphics = host.Shown[frame + 768] == 0x13;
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
        const PictureRect r = ScaleFrame(host.Shown.data(), host.Colours.data(), pixels, pitch, pr,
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

// Draws the display into the window, unless it shows that already: most scenes keep one
// picture for many seconds, and drawing costs far more than comparing. The window appears
// with the first picture, so nothing black comes before it.
void Present(WindowHost& host) {
    static std::vector<std::uint8_t> now;
    Snapshot(now);
    if (!host.Dirty && now == host.Shown)
        return;
    if (!host.Visible) {
        const byte* frame = now.data();
        const byte* end = frame + std::size_t{DisplayWidth} * DisplayHeight;
        if (now.back() != 0x13 || std::find_if(frame, end, [](byte b) { return b != 0; }) == end)
            return;
        SDL_ShowWindow(host.Window);
        host.Visible = true;
        host.Dirty = true;
    }
    // Only the pixels that changed need drawing, unless the colours or the mode changed too.
    const std::size_t frame = std::size_t{DisplayWidth} * DisplayHeight;
    const bool sameColours = host.Shown.size() == now.size() &&
                             std::equal(now.begin() + frame, now.end(), host.Shown.begin() + frame);
    const SourceBox part = sameColours ? ChangedBox(host.Shown.data(), now.data()) : WholeFrame;
    host.Shown.swap(now);
    Draw(host, part);
}

void ToggleFullscreen(WindowHost& host) {
    host.Fullscreen = !host.Fullscreen;
    SetFullscreen(host.Window, host.Fullscreen, host.Managed, host.Windowed);
    host.Dirty = true;
}

void SetPaused(WindowHost& host, bool paused) {
    host.Paused = paused;
    // The sound stops first and starts last, so the card finds its position where it was.
    if (paused && host.Audio)
        host.Audio->SetPaused(true);
    PcSetPaused(paused);
    if (!paused && host.Audio)
        host.Audio->SetPaused(false);
    UpdateTitle(host);
}

std::string AbsolutePath(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    return ec ? name : full.string();
}

void SaveScreenshot() {
    std::vector<std::uint8_t> rgb(std::size_t{DisplayWidth} * DisplayHeight * 3);
    DisplayToRgb(rgb.data());
    std::string error;
    const std::string path = SaveNewPng("demo", rgb.data(), DisplayWidth, DisplayHeight, error);
    if (path.empty())
        std::fprintf(stderr, "demo: no screenshot: %s\n", error.c_str());
    else
        std::fprintf(stderr, "demo: screenshot saved as %s\n", AbsolutePath(path).c_str());
}

// Notes where to go and ends the run; the front end runs the demo again to get there. The
// sound stops at once, so nothing of the old place is heard while the run ends.
// How far a seek key moves, in its kind's steps: 10 s, scenes; 0 for the others, which do
// not add up (a step is always to the next retrace).
int SeekSteps(WindowKey key) {
    switch (key) {
    case WindowKey::Back:
    case WindowKey::PreviousScene:
        return -1;
    case WindowKey::Forward:
    case WindowKey::NextScene:
        return 1;
    default:
        return 0;
    }
}

bool SameSeekKind(WindowKey a, WindowKey b) {
    const auto kind = [](WindowKey k) {
        return k == WindowKey::Back || k == WindowKey::Forward ? 1
               : k == WindowKey::PreviousScene || k == WindowKey::NextScene
                   ? 2
                   : static_cast<int>(k) + 3;
    };
    return kind(a) == kind(b);
}

// A seek of the same kind asked before the run has ended for the last adds to its target.
void RequestSeek(WindowHost& host, WindowKey key) {
    if (host.Seek != WindowKey::None) {
        if (SameSeekKind(host.Seek, key))
            host.SeekSteps += SeekSteps(key);
        return;
    }
    if (PcQuitRequested())
        return;
    host.Seek = key;
    host.SeekSteps = SeekSteps(key);
    host.SeekFrom = PcNow();
    host.LandPaused = host.Paused;
    if (host.Audio)
        host.Audio->SetPaused(true);
    PcRequestInterrupt(PcRestart);
}

void HandleEvent(WindowHost& host, const SDL_Event& ev) {
    if (ev.type == SDL_QUIT) {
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
        const WindowKey key = WindowKeyFor(ev.key.keysym.sym, ev.key.keysym.mod);
        // Held, only Left and Right repeat.
        if (ev.key.repeat && key != WindowKey::Back && key != WindowKey::Forward)
            return;
        switch (key) {
        case WindowKey::Quit:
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
            SaveScreenshot();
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
        case WindowKey::NextScene:
            if (host.Scene < 6)
                RequestSeek(host, key);
            break;
        case WindowKey::Step:
            if (host.Paused)
                RequestSeek(host, key);
            break;
        case WindowKey::Back:
        case WindowKey::Forward:
        case WindowKey::PreviousScene:
        case WindowKey::Restart:
            RequestSeek(host, key);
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
        if (PollClip(host.Clip))
            UpdateTitle(host);
        if (host.Dirty && host.Visible)
            Draw(host, WholeFrame);
    }
    // A run that ends goes on to its end unpaused; one that ends for a seek keeps its sound
    // stopped.
    if (host.Paused && host.Seek == WindowKey::None)
        SetPaused(host, false);
    else if (host.Paused)
        PcSetPaused(false);
}

} // namespace

WindowKey WindowKeyFor(int sym, unsigned mod) {
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (sym) {
    case SDLK_ESCAPE:
        return WindowKey::Quit;
    case SDLK_F11:
        return WindowKey::Fullscreen;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return alt ? WindowKey::Fullscreen : WindowKey::None;
    case SDLK_PAUSE:
    case SDLK_SPACE:
        return WindowKey::Pause;
    case SDLK_m:
        return alt || ctrl ? WindowKey::None : WindowKey::Mute;
    case SDLK_p:
        return alt || ctrl ? WindowKey::None : WindowKey::Pause;
    case SDLK_F12:
        return (mod & KMOD_SHIFT) != 0 ? WindowKey::ScreenshotShown : WindowKey::Screenshot;
    case SDLK_F10:
        return WindowKey::Clip;
    case SDLK_F9:
        return WindowKey::NextScaling;
    case SDLK_LEFT:
        return WindowKey::Back;
    case SDLK_RIGHT:
        return WindowKey::Forward;
    case SDLK_PAGEUP:
        return WindowKey::PreviousScene;
    case SDLK_PAGEDOWN:
        return WindowKey::NextScene;
    case SDLK_HOME:
        return WindowKey::Restart;
    case SDLK_PERIOD:
        return alt || ctrl ? WindowKey::None : WindowKey::Step;
    default:
        return WindowKey::None;
    }
}

WindowHost::~WindowHost() {
    const int signal = PcInterruptSignal();
    EndClip(Clip, signal != 0 && signal != PcRestart);
    std::string error;
    if (!Options.Settings.empty() &&
        !WriteWindowSettings(Options.Settings,
                             {Options.Mode, Options.Scale, Options.Aspect, Fullscreen}, error))
        std::fprintf(stderr, "demo: the window's settings were not kept: %s\n", error.c_str());
    Parked.reset();
    if (Canvas)
        SDL_FreeSurface(Canvas);
    if (Window) {
        SDL_DestroyWindow(Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void WindowHost::Retrace() {
    Present(*this);
    if (PollClip(Clip) || static_cast<long>(PcNow() / PitHz) != TitleSecond)
        UpdateTitle(*this);
    HandleEvents(*this);
}

std::unique_ptr<AudioOut> WindowHost::OpenAudio(const AudioFormat& format) {
    std::unique_ptr<AudioOut> out;
    if (Parked && SameFormat(ParkedFormat, format)) {
        out = std::move(Parked);
        out->Discard();
        out->SetPaused(false);
    } else {
        Parked.reset();
        out = OpenSdlAudio(format, AudioError);
    }
    if (!out)
        return nullptr;
    return std::make_unique<WindowAudio>(std::move(out), format, *this);
}

void WindowGoLive(WindowHost& host) {
    host.CatchingUp = false;
    if (host.Audio)
        host.Audio->GoLive(host.LandPaused);
    if (host.LandPaused) {
        host.Paused = true;
        PcSetPaused(true);
    }
    host.LandPaused = false;
    UpdateTitle(host);
}

void SetWindowScene(WindowHost& host, int scene) {
    host.Scene = scene;
    UpdateTitle(host);
}

std::unique_ptr<WindowHost> OpenWindowHost(const WindowOptions& options, std::string& error) {
    if (options.Scale < 1 || options.Scale > 16) {
        error = "window scale must be 1 to 16";
        return nullptr;
    }
    // Signals belong to the front end, which tells an interruption from a normal end.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
                     "demo: a window at scale %d does not fit the desktop's %dx%d; it opens at "
                     "scale %d\n",
                     options.Scale, usable.w, usable.h, scale);
    host->Window =
        SDL_CreateWindow("demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                         height * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!host->Window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    host->Managed = HasWindowManager(host->Window);
    if (options.Fullscreen)
        SetFullscreen(host->Window, true, host->Managed, host->Windowed);
    return host;
}
