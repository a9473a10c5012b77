/*
 * Opens before checking the type, so the check applies to the very file that will be read, even if
 * the path changes meanwhile.
 */
#include "common/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* OpenRegularFile(const char* path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    std::FILE* f = nullptr;
    if (error == 0) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
            f = fdopen(fd, "rb");
        if (f == nullptr)
            error = errno;
    }
    // A failed fdopen leaves fd open, and close may overwrite errno, so the saved error is
    // restored last.
    if (f == nullptr) {
        close(fd);
        errno = error;
    }
    return f;
}
