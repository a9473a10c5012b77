#include "tools/mkassets/pcx.h"

#include <cstdio>

namespace {

void PutWord(std::vector<byte>& out, std::size_t at, int value) {
    out[at] = static_cast<byte>(value & 0xFF);
    out[at + 1] = static_cast<byte>((value >> 8) & 0xFF);
}

std::vector<byte> Header(int w, int h) {
    std::vector<byte> Out(128, 0);
    Out[0] = 10; // manufacturer
    Out[1] = 5;  // version: 256-colour table at the end
    Out[2] = 1;  // run-length coding
    Out[3] = 8;  // bits per pixel
    PutWord(Out, 8, w - 1);
    PutWord(Out, 10, h - 1);
    PutWord(Out, 12, 300);
    PutWord(Out, 14, 300);
    Out[65] = 1; // planes
    PutWord(Out, 66, w);
    PutWord(Out, 68, 1); // palette info: colour
    return Out;
}

// One row: runs of up to 63 equal bytes, never past the row's end; bytes 0xC0 to 0xFF are
// always written as runs so that they cannot be taken for a marker.
void EncodeRow(std::vector<byte>& out, const byte* row, int w) {
    int x = 0;
    while (x < w) {
        const byte v = row[x];
        int n = 1;
        while (x + n < w && n < 63 && row[x + n] == v)
            ++n;
        if (n > 1 || v >= 0xC0) {
            out.push_back(static_cast<byte>(0xC0 | n));
            out.push_back(v);
        } else {
            out.push_back(v);
        }
        x += n;
    }
}

} // namespace

std::vector<byte> EncodePcx(int w, int h, const std::vector<byte>& px, const Palette& pal) {
    std::vector<byte> Out = Header(w, h);
    for (int y = 0; y < h; ++y)
        EncodeRow(Out, px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), w);
    Out.push_back(0x0C);
    Out.insert(Out.end(), pal.begin(), pal.end());
    return Out;
}

bool WritePcx(const std::string& path, int w, int h, const std::vector<byte>& px,
              const Palette& pal) {
    if (w <= 0 || h <= 0 ||
        px.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        std::fprintf(stderr, "mkassets: %s: the picture is not %d x %d pixels\n", path.c_str(), w,
                     h);
        return false;
    }
    const std::vector<byte> Bytes = EncodePcx(w, h, px, pal);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "mkassets: cannot create %s\n", path.c_str());
        return false;
    }
    const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), f) == Bytes.size();
    const bool Closed = std::fclose(f) == 0;
    if (!Written || !Closed) {
        std::fprintf(stderr, "mkassets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
