// mkicon PICTURE OUTDIR: makes the desktop icons, OUTDIR/tav-SIZE.png for SIZE 16, 24, 32,
// 48, 64, 128 and 256, from the title picture file (leka.tav) that mkassets makes.
#include "host/png.h"
#include "tools/mkicon/icon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ReadFile(const char* path, std::vector<byte>& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    byte block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: mkicon PICTURE OUTDIR\n"
                  "Makes the desktop icons OUTDIR/tav-SIZE.png (16 to 256 pixels) from the\n"
                  "title picture.");
        return 0;
    }
    if (argc != 3) {
        std::fputs("usage: mkicon PICTURE OUTDIR\n", stderr);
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
