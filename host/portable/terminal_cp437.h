// Code page 437, the text screen's character set, in Unicode.
#pragma once

#include "pc/types.h"

#include <string>

// The character that the screen shows for a code page 437 byte (0 shows as a blank).
char32_t Cp437ToUnicode(byte c);

// The lines that meet in a line-drawing character, single or double alike: Up, Down, Left
// and Right ORed together; 0 for any other character.
inline constexpr byte LineUp = 1;
inline constexpr byte LineDown = 2;
inline constexpr byte LineLeft = 4;
inline constexpr byte LineRight = 8;
byte Cp437Lines(byte c);

// What stands for a character where the locale cannot show it: a letter without its accent
// ("ä" is "a"), "-", "|" or "+" for lines, "#" for shades and blocks, otherwise "?".
char Cp437Fallback(byte c);

// A code page 437 string in the encoding of the current locale (set with setlocale);
// characters that the locale cannot show become their fallbacks.
std::string Cp437ToLocale(const char* text);
