// Names from outside (file names, a module's texts) as they may be printed to a terminal: a
// name holding control characters could otherwise move the cursor, retitle the window or
// worse.
#pragma once

#include <string>

// The name with every control character written as \xNN: the C0 controls and DEL, the C1
// controls (in UTF-8, or as lone bytes), and any byte that is not part of a valid UTF-8
// character. Everything else, other scripts included, stays as it is.
std::string ShownName(const std::string& name);
