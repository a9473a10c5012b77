// The demo's song: tracker-style text in, module file out, instruments synthesized.
#pragma once

#include <string>

// Reads the song text at textPath and writes the module to outPath. Prints what failed
// (with the line number for errors in the text) and returns false.
bool MakeSong(const std::string& textPath, const std::string& outPath);
