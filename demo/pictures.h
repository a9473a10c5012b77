// Picture, sprite and palette files: a 128-byte header, run-length coded pixels, and the
// 768-byte colour table at the end. A file that cannot be opened prints the reader's message
// and ends the program with status 1.
#pragma once

#include "pc/types.h"

#include <cstddef>

inline constexpr int BobBytes = 32 * 32;

// Decodes a 320x200 picture into the off-screen buffer.
void LoadPcx(const char* PCX);
// Decodes a 32x32 sprite into bob (1,024 bytes).
void LoadBOB(byte* bob, const char* filename);
// Loads the DAC from the file's last 768 bytes, components shifted right by 2. A file
// shorter than that loads the whole entries it holds into the first registers.
void GetPalette(const char* filu);

// The same readers on a file's bytes already in memory: reading past the end gives 0xFF, as
// it does from a file.
void LoadPcxFrom(const byte* data, std::size_t size);
void LoadBOBFrom(byte* bob, const byte* data, std::size_t size);
void GetPaletteFrom(const byte* data, std::size_t size);
