#include "pc/bios_keys.h"

#include <cstring>
#include <initializer_list>

namespace {

struct ScanRow {
    byte Scan;           // scan code of the row's first key
    const char* Plain;   // the row's characters without Shift
    const char* Shifted; // and with it
};

constexpr ScanRow Rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

} // namespace

word BiosKeyForAscii(byte c) {
    switch (c) {
    case 0x08:
        return 0x0E08;
    case 0x09:
        return 0x0F09;
    case 0x0D:
        return BiosKeyEnter;
    case 0x1B:
        return BiosKeyEsc;
    case ' ':
        return 0x3920;
    default:
        break;
    }
    if (c >= 1 && c <= 26) {
        // Ctrl with a letter: the letter's key.
        return static_cast<word>((BiosKeyForAscii(static_cast<byte>('a' + c - 1)) & 0xFF00) | c);
    }
    if (c == 0 || c > 0x7E) {
        return c;
    }
    for (const ScanRow& row : Rows) {
        for (const char* keys : {row.Plain, row.Shifted}) {
            if (const char* at = std::strchr(keys, c); at != nullptr) {
                return static_cast<word>((row.Scan + (at - keys)) << 8 | c);
            }
        }
    }
    return c;
}
