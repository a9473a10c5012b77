/*
 * Maps code page 437 bytes to Unicode through two tables, and to plain ASCII where the locale has
 * no such character. Cp437ToLocale converts a string byte by byte, trying the Unicode character
 * first and Cp437Fallback second. The fallback uses Cp437Lines to choose the sign for a
 * line-drawing character.
 */
#include "host/portable/terminal_cp437.h"

#include <climits>
#include <cwchar>

namespace {

// 0x00-0x1F and 0x7F show as the glyphs of the display adapter's character ROM.
constexpr char16_t Low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                              0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                              0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                              0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the byte less 0x80: 0xE1 is entry 0x61, U+00DF.
constexpr char16_t High[128] = {
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229,
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// 0x80-0xA5: the accented letters and currency signs, without their marks.
constexpr char Plain[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounN";

// 0xB3-0xDA, the line-drawing characters: which lines meet in each, eight to a row.
constexpr byte U = LineUp;
constexpr byte D = LineDown;
constexpr byte L = LineLeft;
constexpr byte R = LineRight;
// clang-format off
constexpr byte Lines[40] = {
    U | D,     U | D | L, U | D | L,     U | D | L, D | L,     D | L,     U | D | L, U | D,
    D | L,     U | L,     U | L,         U | L,     D | L,     U | R,     U | L | R, D | L | R,
    U | D | R, L | R,     U | D | L | R, U | D | R, U | D | R, U | R,     D | R,     U | L | R,
    D | L | R, U | D | R, L | R,     U | D | L | R, U | L | R, U | L | R, D | L | R, D | L | R,
    U | R,     U | R,     D | R,         D | R,     U | D | L | R, U | D | L | R, U | L, D | R,
};
// clang-format on

} // namespace

// The range test keeps the index within the 40 entries, 0xDA being the last at 39. 0xB4 is entry
// 1, with lines up, down and left, so the result is 7.
byte Cp437Lines(byte c) {
    return c >= 0xB3 && c <= 0xDA ? Lines[c - 0xB3] : 0;
}

char Cp437Fallback(byte c) {
    // 0xFF is the no-break space, so it is blank like 0.
    if (c == 0 || c == 0xFF) {
        return ' ';
    }
    if (c < 0x80) {
        return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    // Plain holds 38 letters, just enough for 0x80 to 0xA5; 0x81 gives 'u'.
    if (c <= 0xA5) {
        return Plain[c - 0x80];
    }
    // Straight lines keep their direction, and corners and junctions become '+': 0xBA gives '|',
    // 0xCD '-' and 0xC9 '+'. A result of 0 means no line character, and the tests below decide.
    switch (Cp437Lines(c)) {
    case 0:
        break;
    case U | D:
        return '|';
    case L | R:
        return '-';
    default:
        return '+';
    }
    // The shades and the blocks lie on either side of the line-drawing range.
    if ((c >= 0xB0 && c <= 0xB2) || (c >= 0xDB && c <= 0xDF)) {
        return '#';
    }
    return '?';
}

char32_t Cp437ToUnicode(byte c) {
    // Control codes are treated as pictures here: 0x0D gives U+266A, a note. A caller that wants
    // line ends must pick them out first, as Cp437ToLocale does.
    if (c < 0x20) {
        return Low[c];
    }
    if (c == 0x7F) {
        return 0x2302;
    }
    if (c < 0x80) {
        return c;
    }
    return High[c - 0x80];
}

std::string Cp437ToLocale(const char* text) {
    std::string out;
    // Carried from one character to the next, for encodings that keep a shift state.
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (const char* p = text; *p != 0; p++) {
        // Where char is signed, bytes from 0x80 up would be negative; the cast makes them valid
        // table indexes.
        auto c = static_cast<byte>(*p);
        // Line ends and tabs pass through as themselves.
        wchar_t wide = (c == '\n' || c == '\r' || c == '\t')
                           ? static_cast<wchar_t>(c)
                           : static_cast<wchar_t>(Cp437ToUnicode(c));
        // One character may take several bytes: in UTF-8, 0xC4 becomes U+2500, which takes three.
        std::size_t n = std::wcrtomb(buffer, wide, &state);
        if (n == static_cast<std::size_t>(-1)) {
            // A failed conversion leaves the state unspecified, so it is reset before the next
            // character.
            state = std::mbstate_t{};
            out += Cp437Fallback(c);
        } else {
            out.append(buffer, n);
        }
    }
    return out;
}
