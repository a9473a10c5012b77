#include "demo/sprite.h"

#include "demo/screen.h"
#include "demo/trunc.h"

#include <cmath>

void RotaBOBnPUT(const byte* bob, std::int16_t sx, std::int16_t sy, std::int16_t angle) {
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    // Column by column, each top to bottom: where two pixels meet, the later one stays.
    // Quirk: each source pixel is mapped forward to one place, so the turned square has holes;
    // the angle is in whole radians.
    for (int X = 0; X < 32; ++X) {
        for (int Y = 0; Y < 32; ++Y) {
            const byte v = bob[Y * 32 + X];
            const std::int16_t NewX = Trunc16((X - 16) * c - (Y - 16) * s);
            const std::int16_t NewY = Trunc16((X - 16) * s + (Y - 16) * c);
            // Quirk: a 16-bit offset, so a pixel past a row's end lands on the next row.
            const word off = static_cast<word>(static_cast<word>(NewY + sy) * 320u +
                                               static_cast<word>(NewX + sx));
            StoreFramePixel(PuhverPtr, off, v);
        }
    }
}
