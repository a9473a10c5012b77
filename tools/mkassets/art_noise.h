// Deterministic noise for the pictures: integer hashing, value noise and its fractal sums.
#pragma once

#include <cstdint>

// A well-mixed 32-bit hash of a lattice point and a seed.
std::uint32_t Hash2(int x, int y, std::uint32_t seed);

// The hash as a number in [0, 1).
double Hash01(int x, int y, std::uint32_t seed);

// Smoothly interpolated lattice noise in [0, 1).
double ValueNoise(double x, double y, std::uint32_t seed);

// Sums `octaves` layers of ValueNoise, each at twice the frequency and half the weight, scaled to
// [0, 1).
double Fbm(double x, double y, int octaves, std::uint32_t seed);
