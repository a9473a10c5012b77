/*
 * Compresses the picture once, then offers the same bytes to numbered names in turn until one is
 * free.
 */
#include "host/screenshot_file.h"

#include "common/replace_file.h"
#include "common/write_all.h"
#include "host/png.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

// An empty TAV_PICTURES counts as unset: adding the slash to it would name the root folder.
std::string KeptFilesFolder() {
    const char* folder = std::getenv("TAV_PICTURES");
    return folder != nullptr && folder[0] != '\0' ? std::string(folder) + "/" : std::string();
}

std::string SaveNewPng(const std::string& prefix, const std::uint8_t* rgb, int width, int height,
                       std::string& error) {
    const std::vector<std::uint8_t> png = EncodePng(rgb, width, height);
    if (png.empty()) {
        error = "the picture could not be compressed";
        return {};
    }
    for (int n = 1; n <= 9999; n++) {
        char name[32];
        // Three digits are a minimum: 7 gives "-007.png", 1000 gives "-1000.png".
        std::snprintf(name, sizeof name, "-%03d.png", n);
        const std::string path = prefix + name;
        Replacement file;
        if (!OpenNewFile(path.c_str(), file, 0666)) {
            if (errno == EEXIST)
                continue;
            error = path + ": " + ReplaceErrorText(errno);
            return {};
        }
        if (CloseReplacement(file, WriteAll(file.Fd, png.data(), png.size())))
            return path;
        // The name can be taken while the picture is being written, so EEXIST here also moves on
        // to the next number; other errors end the search.
        if (errno != EEXIST) {
            error = path + ": " + ReplaceErrorText(errno);
            return {};
        }
    }
    error = "every name from " + prefix + "-001.png to " + prefix + "-9999.png is taken";
    return {};
}
