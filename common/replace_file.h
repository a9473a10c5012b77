// Replacing a file's whole content safely: the new content goes into a new file beside it,
// which takes the old one's name only once every write, the flush to disk and the close have
// succeeded. On any failure the old file is as it was and nothing is left behind. A file
// without its owner's write permission is not replaced; a replaced file's permissions stay,
// and so do its owner and group where the writer may set them.
// A symbolic link stays in place and the file it leads to is replaced, beside itself. Only a
// regular file is ever replaced.
#pragma once

#include "pc/types.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

bool ReplaceFile(const char* fileName, const byte* data, std::size_t size);

// The same in steps, for content written a piece at a time: the new file, open for writing.
struct Replacement {
    int Fd = -1;
    std::string Target;    // the file replaced, its links followed
    std::string Temporary; // the new file beside it
    bool New = false;      // the target must not exist: it is never replaced
};

// Creates the new file for replacing fileName (with permissions create, less the umask, when
// there is no file yet). False with errno set when the file may not be replaced (EACCES:
// read-only; EISDIR: a directory; ENODEV: a device, FIFO or socket; ELOOP: links in a
// circle) or nothing can be created beside it.
bool OpenReplacement(const char* fileName, Replacement& r, mode_t create);
// The same for a file that must not exist yet: false with EEXIST when fileName is taken, by
// anything (a link that leads nowhere too). CloseReplacement then gives it the name only if
// the name is still free, and fails with EEXIST if not.
bool OpenNewFile(const char* fileName, Replacement& r, mode_t create);
// Words for an error the rule gives: strerror's, except "not a regular file" for ENODEV.
const char* ReplaceErrorText(int error);
// With keep, flushes the new file to disk, closes it and gives it the target's name; without,
// or on any failure (false, errno set), removes it. Either way r is closed afterwards.
bool CloseReplacement(Replacement& r, bool keep);
