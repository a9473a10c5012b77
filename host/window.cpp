#include "host/window.h"

#include "host/audio.h"
#include "host/display_rgb.h"

#include <SDL.h>

#include <csignal>
#include <cstring>

namespace {

void AskToQuit(int) {
    PcRequestQuit();
}

// The largest 4:3 rectangle that fits the output, centred.
SDL_Rect Letterbox(int width, int height) {
    SDL_Rect r{0, 0, width, height};
    if (width * 3 > height * 4)
        r.w = height * 4 / 3;
    else
        r.h = width * 3 / 4;
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

void HandleEvents(WindowHost& host) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) {
            PcRequestQuit();
        } else if (ev.type == SDL_WINDOWEVENT) {
            host.Dirty = true;
        } else if (ev.type == SDL_KEYDOWN && !ev.key.repeat && ev.key.keysym.sym == SDLK_RETURN &&
                   (ev.key.keysym.mod & KMOD_ALT)) {
            host.Fullscreen = !host.Fullscreen;
            SDL_SetWindowFullscreen(host.Window,
                                    host.Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            host.Dirty = true;
        }
    }
}

// The display's state as it affects the picture: the frame, the colour table and the mode.
void Snapshot(std::vector<std::uint8_t>& out) {
    const std::size_t frame = std::size_t{DisplayWidth} * DisplayHeight;
    out.resize(frame + 768 + 1);
    std::memcpy(out.data(), MK_FP(0xA000, 0), frame);
    std::memcpy(out.data() + frame, PcDac(), 768);
    out[frame + 768] = BiosVideoMode();
}

// Draws the display into the window, unless it shows that already: most scenes keep one
// picture for many seconds, and drawing costs far more than comparing.
void Present(WindowHost& host) {
    static std::vector<std::uint8_t> now;
    Snapshot(now);
    if (!host.Dirty && now == host.Shown)
        return;
    host.Shown.swap(now);
    host.Dirty = false;
    SDL_SetRenderDrawColor(host.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(host.Renderer);
    if (BiosVideoMode() == 0x13) {
        DisplayToRgb(host.Rgb.data());
        SDL_UpdateTexture(host.Texture, nullptr, host.Rgb.data(), DisplayWidth * 3);
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(host.Renderer, &width, &height);
        SDL_Rect dest = Letterbox(width, height);
        SDL_RenderCopy(host.Renderer, host.Texture, nullptr, &dest);
    }
    SDL_RenderPresent(host.Renderer);
}

} // namespace

WindowHost::~WindowHost() {
    if (Texture)
        SDL_DestroyTexture(Texture);
    if (Renderer)
        SDL_DestroyRenderer(Renderer);
    if (Window) {
        SDL_DestroyWindow(Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void WindowHost::Retrace() {
    HandleEvents(*this);
    Present(*this);
}

std::unique_ptr<AudioOut> WindowHost::OpenAudio(const AudioFormat& format) {
    return OpenSdlAudio(format, AudioError);
}

std::unique_ptr<WindowHost> OpenWindowHost(const WindowOptions& options, std::string& error) {
    if (options.Scale < 1 || options.Scale > 16) {
        error = "window scale must be 1 to 16";
        return nullptr;
    }
    // Ctrl+C ends the program through its own quit request, not through SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; only take them on request.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        error = "cannot open a window: no display found";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto host = std::make_unique<WindowHost>();
    host->Fullscreen = options.Fullscreen;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    host->Window = SDL_CreateWindow("demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    320 * options.Scale, 240 * options.Scale, flags);
    if (!host->Window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // SDL's own blitter scales a 320x200 frame cheaply everywhere; a GL renderer that falls back
    // to software rasterising costs many times more. SDL_RENDER_DRIVER still picks another.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    host->Renderer = SDL_CreateRenderer(host->Window, -1, 0);
    if (host->Renderer)
        host->Texture = SDL_CreateTexture(host->Renderer, SDL_PIXELFORMAT_RGB24,
                                          SDL_TEXTUREACCESS_STREAMING, DisplayWidth, DisplayHeight);
    if (!host->Texture) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr; // the destructor closes what was opened
    }
    host->Rgb.resize(std::size_t{DisplayWidth} * DisplayHeight * 3);
    std::signal(SIGINT, AskToQuit);
    std::signal(SIGTERM, AskToQuit);
    Present(*host);
    return host;
}
