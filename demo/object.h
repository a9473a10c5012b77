// The turning point object: points rotated about the three axes with truncation after
// every stage, then projected in perspective onto the screen as single dots.
#pragma once

#include "pc/types.h"

#include <cstdint>

struct object {
    float x, y, z;
};

inline constexpr int MaxVertices = 8;
// The rotated points that DrawObject draws; rotate fills the first entries.
extern object objtm[MaxVertices];

inline constexpr std::int16_t eta1 = 800;
inline constexpr std::int16_t eta2 = 10;

// Angles in units of 1/6.28 radian. Writes entries 0 to numvertex - 1 of objtm (at most 8).
void rotate(const object* obj, std::int16_t kx, std::int16_t ky, std::int16_t kz,
            std::int16_t numvertex);
// Draws the first numvertex entries of objtm, moved by (x, y, z), in colour.
void DrawObject(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t numvertex, byte color);
// Sets the screen pixel of the point's projection. A point at or behind the viewer
// (z + 810 <= 0), or one whose pixel falls past the frame, draws nothing.
void plot3d(float x, float y, float z, byte color);
