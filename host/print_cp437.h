// Text of the PC's character set (code page 437) written to standard output.
#pragma once

// Byte for byte to a file or a pipe; converted to the locale's encoding on a terminal, so
// that a person sees "ä".
void PrintCp437(const char* text);
