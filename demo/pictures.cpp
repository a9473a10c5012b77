#include "demo/pictures.h"

#include "common/regular_file.h"
#include "demo/exit.h"
#include "demo/screen.h"
#include "pc/pc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr long HeaderBytes = 128;
constexpr int PaletteEntries = 256;
constexpr long PaletteBytes = PaletteEntries * 3;

std::FILE* OpenOrExit(const char* name, const char* message) {
    std::FILE* f = OpenRegularFile(name);
    if (f == nullptr) {
        std::fputs(message, stdout);
        DemoExit(name);
    }
    return f;
}

// The most of a file that decoding into size bytes can read: the header, then a marker and
// a value for every byte.
std::size_t MostRead(int size) {
    return static_cast<std::size_t>(HeaderBytes) + 2 * static_cast<std::size_t>(size);
}

// Run-length decoding into dest. A read past the end gives EOF, all bits set: as a marker
// it is a run of 63, as a value 255. A run that reaches past dest stores what fits.
void Decode(const byte* data, std::size_t length, byte* dest, int size) {
    std::size_t at = HeaderBytes;
    const auto next = [&]() -> int { return at < length ? data[at++] : EOF; };
    int pos = 0;
    while (pos < size) {
        const int b = next();
        if ((b & 0xC0) == 0xC0) {
            const int count = std::min(b & 0x3F, size - pos);
            const byte value = static_cast<byte>(next());
            std::memset(dest + pos, value, static_cast<std::size_t>(count));
            pos += count;
        } else {
            dest[pos++] = static_cast<byte>(b);
        }
    }
}

// Decodes the start of the named file, as much as decoding into size bytes can read.
void DecodeFile(const char* name, const char* message, byte* dest, int size) {
    std::FILE* f = OpenOrExit(name, message);
    std::vector<byte> data(MostRead(size));
    data.resize(std::fread(data.data(), 1, data.size(), f));
    std::fclose(f);
    Decode(data.data(), data.size(), dest, size);
}

} // namespace

void LoadPcxFrom(const byte* data, std::size_t size) {
    Decode(data, size, PuhverPtr, FrameBytes);
}

void LoadBOBFrom(byte* bob, const byte* data, std::size_t size) {
    Decode(data, size, bob, BobBytes);
}

void GetPaletteFrom(const byte* data, std::size_t size) {
    constexpr auto tableBytes = static_cast<std::size_t>(PaletteBytes);
    const std::size_t start = size >= tableBytes ? size - tableBytes : 0;
    const int entries = static_cast<int>((size - start) / 3);
    const byte* table = data + start;
    for (int k = 0; k < entries; ++k) {
        outp(0x3C8, static_cast<byte>(k));
        outp(0x3C9, static_cast<byte>(table[3 * k] >> 2));
        outp(0x3C9, static_cast<byte>(table[3 * k + 1] >> 2));
        outp(0x3C9, static_cast<byte>(table[3 * k + 2] >> 2));
    }
}

void LoadPcx(const char* PCX) {
    DecodeFile(PCX, "\nunable to open picture file", PuhverPtr, FrameBytes);
}

void LoadBOB(byte* bob, const char* filename) {
    DecodeFile(filename, "\nunable to open file", bob, BobBytes);
}

void GetPalette(const char* filu) {
    std::FILE* f = OpenOrExit(filu, "\nunable to open palette file");
    long length = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        length = std::ftell(f);
    }
    const long start = length >= PaletteBytes ? length - PaletteBytes : 0;
    byte table[PaletteBytes];
    std::size_t got = 0;
    if (length > 0 && std::fseek(f, start, SEEK_SET) == 0) {
        got = std::fread(table, 1, sizeof table, f);
    }
    std::fclose(f);
    GetPaletteFrom(table, got);
}
