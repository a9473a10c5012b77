/*
 * Copies the window's surface into tightly packed 24-bit RGB rows and hands them to the PNG
 * writer, which picks the file. The outcome goes to standard error only; the caller gets no
 * result.
 */
#include "host/window_shot.h"

#include "host/portable/command_names.h"
#include "host/screenshot_file.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

void SaveShownPicture(SDL_Window* window) {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    // The conversion makes a new surface, which must be freed here; shown stays the window's own.
    // A failure of either call leaves rgb null.
    SDL_Surface* rgb = shown ? SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    if (rgb == nullptr) {
        std::fprintf(stderr, "%s: no screenshot as shown: %s\n", DemoCommand().c_str(),
                     SDL_GetError());
        return;
    }
    const auto row = static_cast<std::size_t>(rgb->w) * 3;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(rgb->h));
    SDL_LockSurface(rgb);
    // Row by row, because pitch may include padding: 101 pixels take 303 bytes, but a row may
    // start every 304.
    for (int y = 0; y < rgb->h; y++)
        std::memcpy(pixels.data() + row * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(rgb->pixels) + std::ptrdiff_t{rgb->pitch} * y,
                    row);
    SDL_UnlockSurface(rgb);
    std::string error;
    const std::string path =
        SaveNewPng(KeptFilesFolder() + "demo-shown", pixels.data(), rgb->w, rgb->h, error);
    // Kept for the message below, which comes after the surface is freed.
    const int w = rgb->w, h = rgb->h;
    SDL_FreeSurface(rgb);
    if (path.empty()) {
        std::fprintf(stderr, "%s: no screenshot as shown: %s\n", DemoCommand().c_str(),
                     error.c_str());
        return;
    }
    // With ec, a failed lookup does not throw, and the path is told as it was saved.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    std::fprintf(stderr, "%s: screenshot as shown (%dx%d) saved as %s\n", DemoCommand().c_str(), w,
                 h, ec ? path.c_str() : full.c_str());
}
