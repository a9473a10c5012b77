#include "tools/mkassets/pcx.h"

#include <cstdio>

namespace {

void PutWord(std::vector<byte>& Out, std::size_t At, int Value) {
    Out[At] = static_cast<byte>(Value & 0xFF);
    Out[At + 1] = static_cast<byte>((Value >> 8) & 0xFF);
}

std::vector<byte> Header(int W, int H) {
    std::vector<byte> Out(128, 0);
    Out[0] = 10; // manufacturer
    Out[1] = 5;  // version: 256-colour table at the end
    Out[2] = 1;  // run-length coding
    Out[3] = 8;  // bits per pixel
    PutWord(Out, 8, W - 1);
    PutWord(Out, 10, H - 1);
    PutWord(Out, 12, 300);
    PutWord(Out, 14, 300);
    Out[65] = 1; // planes
    PutWord(Out, 66, W);
    PutWord(Out, 68, 1); // palette info: colour
    return Out;
}

// One row: runs of up to 63 equal bytes, never past the row's end; bytes 0xC0 to 0xFF are
// always written as runs so that they cannot be taken for a marker.
void EncodeRow(std::vector<byte>& Out, const byte* Row, int W) {
    int x = 0;
    while (x < W) {
        const byte v = Row[x];
        int n = 1;
        while (x + n < W && n < 63 && Row[x + n] == v)
            ++n;
        if (n > 1 || v >= 0xC0) {
            Out.push_back(static_cast<byte>(0xC0 | n));
            Out.push_back(v);
        } else {
            Out.push_back(v);
        }
        x += n;
    }
}

} // namespace

std::vector<byte> EncodePcx(int W, int H, const std::vector<byte>& Px, const Palette& Pal) {
    std::vector<byte> Out = Header(W, H);
    for (int y = 0; y < H; ++y)
        EncodeRow(Out, Px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W), W);
    Out.push_back(0x0C);
    Out.insert(Out.end(), Pal.begin(), Pal.end());
    return Out;
}

bool WritePcx(const std::string& Path, int W, int H, const std::vector<byte>& Px,
              const Palette& Pal) {
    if (W <= 0 || H <= 0 ||
        Px.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H)) {
        std::fprintf(stderr, "mkassets: %s: the picture is not %d x %d pixels\n", Path.c_str(), W,
                     H);
        return false;
    }
    const std::vector<byte> Bytes = EncodePcx(W, H, Px, Pal);
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "mkassets: cannot create %s\n", Path.c_str());
        return false;
    }
    const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), f) == Bytes.size();
    const bool Closed = std::fclose(f) == 0;
    if (!Written || !Closed) {
        std::fprintf(stderr, "mkassets: cannot write %s\n", Path.c_str());
        return false;
    }
    return true;
}
