/*
 * Shows the PC's text memory at B800 in an SDL window and turns the window's events into BIOS
 * keys. Retrace and PollKey both begin with Pump, which empties SDL's event queue into Keys,
 * Closed and Dirty. Retrace goes on to Draw when the cells differ from Shown or Dirty is set; Draw
 * turns Shown into RGB, scales it and presents it. OpenTextWindowHost creates the window hidden,
 * and the first finished Draw reveals it.
 */
#include "host/text_window.h"

#include "host/portable/text_console.h"
#include "host/portable/text_rgb.h"
#include "host/window_desktop.h"
#include "host/window_scaling.h"
#include "pc/bios_keys.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr int CellBytes = ConsoleColumns * ConsoleRows * 2;

struct TextWindowHost final : Host {
    SDL_Window* Window = nullptr;
    // The cells as last handed to Draw. They start as zeros, which text memory could equal, so
    // Dirty starts true to force the first picture.
    std::array<byte, CellBytes> Shown{};
    bool Dirty = true; // the window needs drawing whatever the cells hold
    bool Closed = false;
    std::deque<word> Keys;
    std::vector<std::uint8_t> Rgb =
        std::vector<std::uint8_t>(std::size_t{TextPixelWidth} * TextPixelHeight * 3);

    TextWindowHost() = default;
    TextWindowHost(const TextWindowHost&) = delete;
    TextWindowHost& operator=(const TextWindowHost&) = delete;
    // The window goes before the video subsystem it depends on. The quit matches the
    // SDL_InitSubSystem call that succeeded before this host was made.
    ~TextWindowHost() override {
        SDL_DestroyWindow(Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    TimeMode Mode() const override { return TimeMode::Real; }

    void Retrace() override {
        Pump();
        const byte* cells = static_cast<const byte*>(MK_FP(0xB800, 0));
        if (!Dirty && std::memcmp(Shown.data(), cells, CellBytes) == 0)
            return;
        std::memcpy(Shown.data(), cells, CellBytes);
        Draw();
    }

    bool PollKey(word& key) override {
        Pump();
        // Tested before the queue, so keys still waiting in Keys are passed over once the window
        // is closed.
        if (Closed) {
            key = BiosKeyEsc;
            return true;
        }
        if (Keys.empty())
            return false;
        key = Keys.front();
        Keys.pop_front();
        return true;
    }

    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                Closed = true;
                break;
            // Exposing, resizing or restoring can leave the window's pixels stale while the cells
            // stay equal, which the comparison in Retrace alone would miss.
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    Closed = true;
                else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                         e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                         e.window.event == SDL_WINDOWEVENT_RESTORED)
                    Dirty = true;
                break;
            case SDL_KEYDOWN:
                if (const word key = TextWindowKey(e.key.keysym.sym); key != 0)
                    Keys.push_back(key);
                break;
            case SDL_TEXTINPUT:
                // The text is UTF-8, where every byte of a character beyond ASCII is 0x80 or more,
                // so such a character is dropped whole: "aä" queues just the key for "a".
                for (const char* c = e.text.text; *c != '\0'; c++)
                    if (static_cast<unsigned char>(*c) < 0x80) // the PC's keys are ASCII
                        Keys.push_back(BiosKeyForAscii(static_cast<byte>(*c)));
                break;
            default:
                break;
            }
        }
    }

    // The cells into the window: the picture in the middle, 4:3, black around it.
    void Draw() {
        // Fetched anew for each picture, because SDL invalidates the window's surface when its
        // size changes.
        SDL_Surface* surface = SDL_GetWindowSurface(Window);
        if (surface == nullptr)
            return;
        TextToRgb(Shown.data(), Rgb.data());
        const PictureRect r = PictureRectFor(surface->w, surface->h, Scaling::Sharp, true);
        const AxisMap xs = MapAxis(TextPixelWidth, r.W, true);
        const AxisMap ys = MapAxis(TextPixelHeight, r.H, true);
        // The pixels are composed in a known 32-bit layout; the blit below converts them to
        // whatever format the window's surface has.
        SDL_Surface* canvas =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
        if (canvas == nullptr)
            return;
        SDL_FillRect(canvas, nullptr, 0);
        auto* pixels = static_cast<std::uint32_t*>(canvas->pixels);
        const int pitch = canvas->pitch / 4;
        for (int y = 0; y < r.H; y++) {
            const int y0 = ys.From[y];
            // The last row and column serve as their own neighbours, which keeps the reads inside
            // Rgb.
            const int y1 = y0 + 1 < TextPixelHeight ? y0 + 1 : y0;
            const unsigned wy = ys.Weight[y];
            std::uint32_t* out = pixels + std::ptrdiff_t{r.Y + y} * pitch + r.X;
            for (int x = 0; x < r.W; x++) {
                const int x0 = xs.From[x];
                const int x1 = x0 + 1 < TextPixelWidth ? x0 + 1 : x0;
                const unsigned wx = xs.Weight[x];
                std::uint32_t pixel = 0;
                for (int c = 0; c < 3; c++) {
                    auto at = [&](int px, int py) -> unsigned {
                        return Rgb[(std::size_t(py) * TextPixelWidth + px) * 3 + c];
                    };
                    // Blends four neighbouring pixels, first across, then down, with weights out
                    // of 256. With 100 beside 200 in both rows and wx 64, top and bottom are 100 *
                    // 192 + 200 * 64 = 32000, and v is (32000 * 256 + 32768) >> 16 = 125. The
                    // 32768 rounds to the nearest value.
                    const unsigned top = at(x0, y0) * (256 - wx) + at(x1, y0) * wx;
                    const unsigned bottom = at(x0, y1) * (256 - wx) + at(x1, y1) * wx;
                    const unsigned v = (top * (256 - wy) + bottom * wy + 32768) >> 16;
                    pixel |= v << (16 - 8 * c);
                }
                out[x] = pixel;
            }
        }
        SDL_BlitSurface(canvas, nullptr, surface, nullptr);
        SDL_FreeSurface(canvas);
        SDL_UpdateWindowSurface(Window);
        SDL_ShowWindow(Window);
        Dirty = false;
    }
};

} // namespace

// Letters and other typed characters give 0 and reach Keys through SDL_TEXTINPUT instead; a code
// for them here would queue a press twice.
word TextWindowKey(int sym) {
    switch (sym) {
    case SDLK_UP:
        return BiosKeyUp;
    case SDLK_DOWN:
        return BiosKeyDown;
    case SDLK_LEFT:
        return BiosKeyLeft;
    case SDLK_RIGHT:
        return BiosKeyRight;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return BiosKeyEnter;
    case SDLK_ESCAPE:
        return BiosKeyEsc;
    case SDLK_BACKSPACE:
        return 0x0E08;
    case SDLK_TAB:
        return 0x0F09;
    default:
        break;
    }
    // The number goes in the high byte and the low byte stays 0: F1 gives 0x3B00, F3 0x3D00 and
    // F10 0x4400.
    if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return static_cast<word>((0x3B + (sym - SDLK_F1)) << 8);
    return 0;
}

std::unique_ptr<Host> OpenTextWindowHost(const char* title, std::string& error) {
    NameDesktopWindows();
    QuietWaylandProbe();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    auto host = std::make_unique<TextWindowHost>();
    // Set before Draw first asks for the window's surface. The default priority lets a value from
    // the environment win.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // 960 x 720 (each cell 12 x 28.8 pixels), or the largest 4:3 size of 320 x 240 steps
    // that fits the desktop's usable area.
    SDL_Rect usable{0, 0, 0, 0};
    // When the query fails, FittingScale gets an area of 0 x 0 and not whatever the call left
    // behind.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, 0, 0};
    const int scale = FittingScale(3, 240, usable.w, usable.h);
    host->Window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                         240 * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (host->Window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr; // the host's destructor leaves the video subsystem
    }
    SetIconOf(host->Window);
    // Pump's typed characters depend on this: SDL sends SDL_TEXTINPUT events while text input is
    // on.
    SDL_StartTextInput();
    return host;
}
