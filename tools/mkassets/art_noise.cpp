/*
 * Derives noise from lattice coordinates and a seed alone, with no stored state, so equal
 * arguments give equal results. Hash2 feeds Hash01, ValueNoise blends the four Hash01 values
 * around a point, and Fbm sums layers of ValueNoise.
 */
#include "tools/mkassets/art_noise.h"

#include <cmath>

std::uint32_t Hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double Hash01(int x, int y, std::uint32_t seed) {
    // The top 24 bits over 2^24 reach at most 16777215/16777216, so the result stays below 1.
    return static_cast<double>(Hash2(x, y, seed) >> 8) / 16777216.0;
}

namespace {

double Smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

double ValueNoise(double x, double y, std::uint32_t seed) {
    // Floor, unlike a plain cast, puts -0.3 in cell -1 with fraction 0.7, so the noise runs on
    // unbroken below zero.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = Smooth(x - fx);
    const double ty = Smooth(y - fy);
    const double a = Hash01(ix, iy, seed);
    const double b = Hash01(ix + 1, iy, seed);
    const double c = Hash01(ix, iy + 1, seed);
    const double d = Hash01(ix + 1, iy + 1, seed);
    const double Top = a + (b - a) * tx;
    const double Bottom = c + (d - c) * tx;
    return Top + (Bottom - Top) * ty;
}

double Fbm(double x, double y, int octaves, std::uint32_t seed) {
    double Sum = 0.0;
    double Weight = 0.5;
    double Total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        Sum += Weight * ValueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u);
        Total += Weight;
        x *= 2.0;
        y *= 2.0;
        Weight *= 0.5;
    }
    // Needs at least one octave, or this is 0 / 0; three octaves give a Total of 0.875.
    return Sum / Total;
}
