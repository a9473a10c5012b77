// Replacing a file's whole content safely: the new content goes into a new file beside it,
// which takes the old one's name only once every write, the flush to disk and the close have
// succeeded. On any failure the old file is as it was and nothing is left behind. A file
// without its owner's write permission is not replaced; a replaced file's permissions stay.
// A symbolic link stays in place and the file it leads to is replaced, beside itself.
#pragma once

#include "pc/types.h"

#include <cstddef>

bool ReplaceFile(const char* FileName, const byte* Data, std::size_t Size);
