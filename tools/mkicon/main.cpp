// mkicon PICTURE OUTDIR: makes the desktop icons, OUTDIR/tav-SIZE.png for SIZE 16, 24, 32,
// 48, 64, 128 and 256, from the title picture file (leka.tav) that mkassets makes.
// mkicon --header PICTURE FILE.h: the 64 px icon as a C++ header, for the windows to carry.
#include "host/png.h"
#include "tools/mkicon/icon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ReadFile(const char* Path, std::vector<byte>& Bytes) {
    std::FILE* f = std::fopen(Path, "rb");
    if (f == nullptr)
        return false;
    byte block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        Bytes.insert(Bytes.end(), block, block + got);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// The 64 px icon's RGB bytes as TavIconRgb, with its size as TavIconSize.
bool WriteHeader(const char* path, const RgbPicture& icon) {
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr)
        return false;
    std::fprintf(f,
                 "// Made by mkicon from the title picture: the windows' icon.\n#pragma once\n\n"
                 "#include <cstdint>\n\ninline constexpr int TavIconSize = %d;\n"
                 "inline constexpr std::uint8_t TavIconRgb[] = {",
                 icon.W);
    for (std::size_t i = 0; i < icon.Rgb.size(); i++)
        std::fprintf(f, "%s%u,", i % 16 == 0 ? "\n    " : " ", icon.Rgb[i]);
    std::fputs("\n};\n", f);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: mkicon PICTURE OUTDIR\n"
                  "       mkicon --header PICTURE FILE.h\n"
                  "Makes the desktop icons OUTDIR/tav-SIZE.png (16 to 256 pixels) from the\n"
                  "title picture, or the 64 pixel one as a C++ header for the windows.");
        return 0;
    }
    const bool header = argc == 4 && std::strcmp(argv[1], "--header") == 0;
    if (header) {
        argv++;
        argc--;
    }
    if (argc != 3) {
        std::fputs("usage: mkicon [--header] PICTURE OUTDIR|FILE.h\n", stderr);
        return 2;
    }
    std::vector<byte> file;
    if (!ReadFile(argv[1], file)) {
        std::fprintf(stderr, "mkicon: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const RgbPicture picture = DecodePicture(file);
    if (picture.W == 0) {
        std::fprintf(stderr, "mkicon: %s holds no whole 320x200 picture\n", argv[1]);
        return 1;
    }
    if (header) {
        if (!WriteHeader(argv[2], IconOf(picture, 64))) {
            std::fprintf(stderr, "mkicon: cannot write %s: %s\n", argv[2], std::strerror(errno));
            return 1;
        }
        return 0;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const RgbPicture icon = IconOf(picture, size);
        const std::string path = std::string(argv[2]) + "/tav-" + std::to_string(size) + ".png";
        if (!WritePng(path, icon.Rgb.data(), icon.W, icon.H)) {
            std::fprintf(stderr, "mkicon: cannot write %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
