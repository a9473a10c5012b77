// Text of the PC's character set (code page 437) written to standard output.
#pragma once

#include <string>

// Byte for byte to a file or a pipe; on a terminal as TerminalText gives it.
void PrintCp437(const char* text);

// The text as a terminal shows it: in the locale's encoding, so that a person sees "ä", and
// ending with a line break, so that the shell's prompt starts on a line of its own.
std::string TerminalText(const char* text);
