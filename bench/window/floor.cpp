// window_floor: the least a program can do to show the demo's frames in a window of the same
// size: a prepared 32-bit picture copied into SDL's window surface and handed to the display.
// Titled "demo floor 1" while it shows one picture for 5 s (as the picture scenes do), then
// "demo floor 2" while it shows a new frame at every retrace for 10 s (as the sprite scene).
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

void Show(SDL_Window* window, const std::vector<std::uint32_t>& picture, int w, int h) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr || s->format->BytesPerPixel != 4)
        return;
    for (int y = 0; y < h && y < s->h; y++)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) +
                        static_cast<std::ptrdiff_t>(y) * s->pitch,
                    picture.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                    static_cast<std::size_t>(std::min(w, s->w)) * 4);
    SDL_UpdateWindowSurface(window);
}

} // namespace

int main(int, char**) {
    const int w = 960, h = 720;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("demo floor 1", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (window == nullptr)
        return 1;
    std::vector<std::uint32_t> frames[2];
    for (int f = 0; f < 2; f++) {
        frames[f].resize(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < frames[f].size(); i++)
            frames[f][i] = static_cast<std::uint32_t>(i * 2654435761u >> (f + 3)) | 0x404040u;
    }
    const auto period = std::chrono::nanoseconds(1000000000 / 70);
    auto next = std::chrono::steady_clock::now();
    Show(window, frames[0], w, h);
    for (int phase = 1; phase <= 2; phase++) {
        if (phase == 2)
            SDL_SetWindowTitle(window, "demo floor 2");
        const int retraces = phase == 1 ? 5 * 70 : 10 * 70;
        for (int r = 0; r < retraces; r++) {
            SDL_Event ev;
            while (SDL_PollEvent(&ev))
                if (ev.type == SDL_QUIT)
                    return 0;
            if (phase == 2)
                Show(window, frames[r % 2], w, h);
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
