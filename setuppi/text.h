// The text screen: 80 x 25 cells of character and attribute at B800:0000, written directly,
// and keys read through the BIOS.
#pragma once

#include "pc/types.h"

#include <cstdint>

// Top-left, top-right, bottom-left, bottom-right corner, horizontal edge, vertical edge.
using TFrame = byte[6];

extern const TFrame SingleFrame;
extern const TFrame DoubleFrame;

void SetTextMode();
void WaitVR();
void DrawRect(std::int16_t XLeft, std::int16_t YTop, std::int16_t XRight, std::int16_t YBottom,
              byte C, byte Color);
void DrawBox(std::int16_t XLeft, std::int16_t YTop, std::int16_t XRight, std::int16_t YBottom,
             const TFrame& Frame, byte Color);
void DrawText(std::int16_t X, std::int16_t Y, const char* Text, byte Color);
std::int16_t StrLen(const char* S);
std::int16_t ReadKey();
void DrawDesktop();
