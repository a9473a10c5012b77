// The sprite: a five-pointed star with a face, point up, gold with a red rim, on black. Its
// centre is pixel (16, 16), about which the demo turns it.
#include "tools/mkassets/art_scenes.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979;

// How far (x, y) lies inside the star: positive inside, in pixels, about; the star has outer
// radius `outer` and inner radius `inner` about the point (16, 16), one point straight up.
double StarDepth(double x, double y, double outer, double inner) {
    const double dx = x - 16.0;
    const double dy = y - 16.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r < 0.001)
        return inner;
    // Angle from straight up, folded into one point's half-sector.
    double a = std::atan2(dx, -dy);
    const double Sector = 2.0 * Pi / 5.0;
    a = std::fmod(a + 10.0 * Pi, Sector);
    if (a > Sector / 2.0)
        a = Sector - a;
    // The edge from the point (angle 0, outer) to the notch (Sector / 2, inner).
    const double px = 0.0, py = outer;
    const double qx = inner * std::sin(Sector / 2.0), qy = inner * std::cos(Sector / 2.0);
    const double ex = qx - px, ey = qy - py;
    const double x0 = r * std::sin(a), y0 = r * std::cos(a);
    // Signed distance to the edge's line, positive on the centre's side.
    const double Len = std::sqrt(ex * ex + ey * ey);
    return ((x0 - px) * ey - (y0 - py) * ex) / Len;
}

} // namespace

Canvas DrawSprite() {
    Canvas c = NewCanvas(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double d = StarDepth(x, y, 15.5, 7.0);
            if (d < 0.0)
                continue;
            if (d < 1.3) {
                Plot(c, x, y, Red);
                continue;
            }
            const double dx = x - 16.0;
            const double dy = y - 16.0;
            const double Light = Clamp01(0.55 + 0.06 * d - 0.025 * (dx + dy));
            Plot(c, x, y, Shade(Gold, 0.45 + 0.5 * Light, x, y));
        }
    // The face: two eyes with a glint and a smile, so that up is plain to see.
    const int Eyes[][2] = {{13, 13}, {19, 13}};
    for (const auto& e : Eyes) {
        for (int k = 0; k < 3; ++k) {
            Plot(c, e[0], e[1] + k, Outline);
            Plot(c, e[0] + 1, e[1] + k, Outline);
        }
        Plot(c, e[0], e[1], White);
    }
    const int Smile[][2] = {{12, 18}, {13, 19}, {14, 20}, {15, 20},
                            {16, 20}, {17, 20}, {18, 19}, {19, 18}};
    for (const auto& s : Smile)
        Plot(c, s[0], s[1], Outline);
    Plot(c, 11, 17, Outline);
    Plot(c, 20, 17, Outline);
    // Rosy cheeks.
    Plot(c, 11, 18, Pink);
    Plot(c, 20, 18, Pink);
    return c;
}
