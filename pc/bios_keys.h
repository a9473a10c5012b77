// BIOS key codes: scan code << 8 | ASCII, as the keyboard service returns them.
#pragma once

#include "pc/types.h"

inline constexpr word BiosKeyUp = 0x4800;
inline constexpr word BiosKeyDown = 0x5000;
inline constexpr word BiosKeyLeft = 0x4B00;
inline constexpr word BiosKeyRight = 0x4D00;
inline constexpr word BiosKeyEnter = 0x1C0D;
inline constexpr word BiosKeyEsc = 0x011B;

// The key code a US keyboard gives for a character; bytes it has no key for come with scan
// code 0.
word BiosKeyForAscii(byte c);
