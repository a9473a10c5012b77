// Replacing a file's whole content safely: the new content goes into a new file beside it,
// which takes the old one's name only once every write, the flush to disk and the close have
// succeeded. On any failure the old file is as it was and nothing is left behind. A file
// without its owner's write permission is not replaced; a replaced file's permissions stay,
// and so do its owner and group where the writer may set them.
// A symbolic link stays in place and the file it leads to is replaced, beside itself. Only a
// regular file is ever replaced.
#pragma once

#include "pc/types.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <sys/types.h>

bool ReplaceFile(const char* fileName, const byte* data, std::size_t size);

// The same in steps, for content written a piece at a time: the new file, open for writing.
// Both files are reached through a descriptor of their folder, so that a folder renamed or
// moved meanwhile still gets the file, and never keeps a temporary.
struct Replacement {
    int Fd = -1;
    int Folder = -1;           // the folder of the target and the new file
    std::string Asked;         // the name the caller gave, links and all
    std::string Target;        // the file replaced, its links followed, as a path
    std::string TargetName;    // its name in Folder
    std::string Temporary;     // the new file beside it, as a path when it was made
    std::string TemporaryName; // its name in Folder
    bool New = false;          // the target must not exist: it is never replaced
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
// Words for an error the rule gives: strerror's, except "not a regular file" for ENODEV and
// words for ChangedLink.
const char* ReplaceErrorText(int error);
// The error of a target whose links changed while it was written: the name now leads to
// another file than it did, or a link was put in the target's place.
constexpr int ChangedLink = EXDEV;
// With keep, flushes the new file to disk, closes it and gives it the target's name; without,
// or on any failure (false, errno set), removes it. Either way r is closed afterwards. The
// target is looked at again just before it is replaced, and what was put there meanwhile is
// refused as it would have been at the start: a directory, device, FIFO or socket, a file
// without its owner's write bit, a link that changed (ChangedLink).
bool CloseReplacement(Replacement& r, bool keep);
