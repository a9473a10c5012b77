// Code page 437, the text screen's character set, in Unicode.
#pragma once

#include "pc/types.h"

#include <string>

// The character that the screen shows for a code page 437 byte (0 shows as a blank).
char32_t Cp437ToUnicode(byte c);

// A code page 437 string in the encoding of the current locale (set with setlocale);
// characters that the locale cannot show become "?".
std::string Cp437ToLocale(const char* text);
