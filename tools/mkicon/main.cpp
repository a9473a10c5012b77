// mkicon PICTURE OUTDIR [SIZE...]: makes the icons OUTDIR/tav-SIZE.png from the title picture
// file (leka.tav) that mkassets makes: the desktop's, for SIZE 16, 24, 32, 48, 64, 128 and
// 256, unless other sizes are given (the web page's).
#include "host/png.h"
#include "tools/mkicon/icon.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Appends the file's bytes to what the vector already holds. After a read error it returns false,
// with the blocks read so far left in there.
bool ReadFile(const char* path, std::vector<byte>& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    byte block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

constexpr int LargestIcon = 1024;

// The size an argument names, or 0 when it names none from 1 to LargestIcon.
int SizeOf(const char* Text) {
    char* end = nullptr;
    // strtol sets errno when a number overflows but doesn't clear it on success, so an older error
    // would look like a bad size.
    errno = 0;
    const long size = std::strtol(Text, &end, 10);
    // The end checks turn down text without digits and text with a tail, such as "16px". The range
    // check also makes the cast to int lossless.
    if (errno != 0 || end == Text || *end != '\0' || size < 1 || size > LargestIcon)
        return 0;
    return static_cast<int>(size);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: mkicon PICTURE OUTDIR [SIZE...]\n"
                  "Makes the icons OUTDIR/tav-SIZE.png from the title picture: the desktop's\n"
                  "(16, 24, 32, 48, 64, 128 and 256 pixels), or those of the sizes given\n"
                  "(1 to 1024).");
        return 0;
    }
    if (argc < 3) {
        std::fputs("usage: mkicon PICTURE OUTDIR [SIZE...]\n", stderr);
        return 2;
    }
    std::vector<int> sizes;
    // Sizes are all checked before the picture is read, so one bad argument ends the run with
    // status 2 and no icon written. File failures further down return 1.
    for (int i = 3; i < argc; i++) {
        const int size = SizeOf(argv[i]);
        if (size == 0) {
            std::fprintf(stderr, "mkicon: '%s' is not a size from 1 to %d\n", argv[i], LargestIcon);
            return 2;
        }
        sizes.push_back(size);
    }
    if (sizes.empty())
        sizes = {16, 24, 32, 48, 64, 128, 256};
    std::vector<byte> file;
    if (!ReadFile(argv[1], file)) {
        std::fprintf(stderr, "mkicon: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const RgbPicture picture = DecodePicture(file);
    // A width of 0 is how DecodePicture reports failure; stopping here keeps IconOf from indexing
    // an empty pixel vector.
    if (picture.W == 0) {
        std::fprintf(stderr, "mkicon: %s holds no whole 320x200 picture\n", argv[1]);
        return 1;
    }
    for (const int size : sizes) {
        const RgbPicture icon = IconOf(picture, size);
        const std::string path = std::string(argv[2]) + "/tav-" + std::to_string(size) + ".png";
        // The first failed write ends the run; icons already written for earlier sizes stay in
        // place.
        if (!WritePng(path, icon.Rgb.data(), icon.W, icon.H)) {
            std::fprintf(stderr, "mkicon: cannot write %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
