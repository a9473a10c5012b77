#include "host/screenshot_file.h"

#include "common/write_all.h"
#include "host/png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

std::string SaveNewPng(const std::string& prefix, const std::uint8_t* rgb, int width, int height,
                       std::string& error) {
    const std::vector<std::uint8_t> png = EncodePng(rgb, width, height);
    if (png.empty()) {
        error = "the picture could not be compressed";
        return {};
    }
    for (int n = 1; n <= 9999; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "-%03d.png", n);
        const std::string path = prefix + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = path + ": " + std::strerror(errno);
            return {};
        }
        const bool written = WriteAll(fd, png.data(), png.size());
        const int writeErrno = errno;
        const bool closed = close(fd) == 0;
        if (!written || !closed) {
            error = path + ": " + std::strerror(written ? errno : writeErrno);
            unlink(path.c_str());
            return {};
        }
        return path;
    }
    error = "every name from " + prefix + "-001.png to " + prefix + "-9999.png is taken";
    return {};
}
