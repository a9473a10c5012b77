#include "demo/pictures.h"

#include "common/regular_file.h"
#include "demo/exit.h"
#include "demo/screen.h"
#include "pc/pc.h"

#include <cstdio>

namespace {

constexpr long HeaderBytes = 128;
constexpr int PaletteEntries = 256;
constexpr long PaletteBytes = PaletteEntries * 3;

std::FILE* OpenOrExit(const char* name, const char* message) {
    std::FILE* f = OpenRegularFile(name);
    if (f == nullptr) {
        std::fputs(message, stdout);
        DemoExit(0);
    }
    return f;
}

// Run-length decoding into dest. A read past the end gives EOF, all bits set: as a marker
// it is a run of 63, as a value 255. A run that reaches past dest stores what fits.
void Decode(std::FILE* f, byte* dest, int size) {
    std::fseek(f, HeaderBytes, SEEK_SET);
    int pos = 0;
    while (pos < size) {
        const int b = std::fgetc(f);
        if ((b & 0xC0) == 0xC0) {
            const int count = b & 0x3F;
            const byte value = static_cast<byte>(std::fgetc(f));
            for (int i = 0; i < count && pos < size; ++i) {
                dest[pos++] = value;
            }
        } else {
            dest[pos++] = static_cast<byte>(b);
        }
    }
}

} // namespace

void LoadPcx(const char* PCX) {
    std::FILE* f = OpenOrExit(PCX, "\nunable to open picture file");
    Decode(f, PuhverPtr, FrameBytes);
    std::fclose(f);
}

void LoadBOB(byte* bob, const char* filename) {
    std::FILE* f = OpenOrExit(filename, "\nunable to open file");
    Decode(f, bob, BobBytes);
    std::fclose(f);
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
    const int entries = static_cast<int>(got / 3);
    for (int k = 0; k < entries; ++k) {
        outp(0x3C8, static_cast<byte>(k));
        outp(0x3C9, static_cast<byte>(table[3 * k] >> 2));
        outp(0x3C9, static_cast<byte>(table[3 * k + 1] >> 2));
        outp(0x3C9, static_cast<byte>(table[3 * k + 2] >> 2));
    }
}
