// The credits text that the demo prints at its end.
#pragma once

#include <string>

// Byte for byte as the original writes it: code page 437 ("ä" is 0x84), CR LF between the
// six lines and none after the last.
extern const char DemoCredits[];

// The credits as a terminal shows them: each code page 437 byte turned into the character
// it stands for, in the locale's multibyte encoding.
std::string CreditsForTerminal();

// Writes the credits to standard output: byte for byte to a file or a pipe, converted for
// a terminal so that a person sees "ä".
void PrintCredits();
