#include "demo/object.h"

#include "demo/screen.h"
#include "demo/trunc.h"

#include <algorithm>
#include <cmath>

object objtm[MaxVertices];

namespace {

// Quirk: the angle unit is 1/6.28 radian, not 1/(2 pi); the quotient is kept as a float, as
// it was stored.
float ToRadians(std::int16_t k) {
    return static_cast<float>(static_cast<double>(k) / 6.28);
}

std::int16_t Negate16(std::int16_t v) {
    return static_cast<std::int16_t>(-v);
}

} // namespace

void rotate(const object* obj, std::int16_t kx, std::int16_t ky, std::int16_t kz,
            std::int16_t numvertex) {
    const double KXr = ToRadians(kx);
    const double KYr = ToRadians(ky);
    const double KZr = ToRadians(kz);
    const double cx = std::cos(KXr), sx = std::sin(KXr);
    const double cy = std::cos(KYr), sy = std::sin(KYr);
    const double cz = std::cos(KZr), sz = std::sin(KZr);
    const int count = std::min<int>(numvertex, MaxVertices);
    // Quirk: every stage is truncated to a 16-bit integer before the next one turns it.
    for (int i = 0; i < count; ++i) {
        const std::int16_t X = Trunc16(obj[i].x);
        const std::int16_t Y = Trunc16(obj[i].y);
        const std::int16_t Z = Trunc16(obj[i].z);

        const std::int16_t X2 = X;
        const std::int16_t Y2 = Trunc16(Y * cx + Z * sx);
        const std::int16_t Z2 = Trunc16(Negate16(Y) * sx + Z * cx);

        const std::int16_t X3 = Trunc16(X2 * cy - Z2 * sy);
        const std::int16_t Y3 = Y2;
        const std::int16_t Z3 = Trunc16(X2 * sy + Z2 * cy);

        const std::int16_t X4 = Trunc16(X3 * cz + Y3 * sz);
        const std::int16_t Y4 = Trunc16(Negate16(X3) * sz + Y3 * cz);
        const std::int16_t Z4 = Z3;

        objtm[i] = {static_cast<float>(X4), static_cast<float>(Y4), static_cast<float>(Z4)};
    }
}

void DrawObject(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t numvertex,
                byte color) {
    const int count = std::min<int>(numvertex, MaxVertices);
    for (int i = 0; i < count; ++i) {
        const std::int16_t Dx = Trunc16(objtm[i].x);
        const std::int16_t Dy = Trunc16(objtm[i].y);
        const std::int16_t Dz = Trunc16(objtm[i].z);
        plot3d(static_cast<std::int16_t>(Dx + x), static_cast<std::int16_t>(Dy + y),
               static_cast<std::int16_t>(Dz + z), color);
    }
}

void plot3d(float x, float y, float z, byte color) {
    const double depth = static_cast<double>(z) + eta1 + eta2;
    // Behind or at the viewer there is no projection (and no division by zero).
    if (!(depth > 0.0)) {
        return;
    }
    const std::int16_t Sx = Trunc16(static_cast<double>(x) * eta1 / depth);
    const std::int16_t Sy = Trunc16(static_cast<double>(y) * eta1 / depth);
    // Quirk: a 16-bit offset, so a pixel past a row's end lands on the next row.
    const word off =
        static_cast<word>(static_cast<word>(Sy + 20) * 320u + static_cast<word>(Sx + 60));
    StoreFramePixel(VideoPtr, off, color);
}
