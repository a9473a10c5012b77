/*
 * Makes a name fit to display: printable ASCII and valid UTF-8 characters pass unchanged, other
 * bytes become hex escapes. ShownName walks the bytes once and asks CharacterLength about those
 * from 0x80 up. A 0 escapes just one byte and resumes at the next, so a broken sequence never
 * swallows a valid character after it.
 */
#include "common/shown_name.h"

#include <cstdint>
#include <cstdio>

namespace {

void Escape(std::string& out, unsigned char c) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
}

// The length of the valid UTF-8 character at the start of s (of size bytes) that is no control
// character, or 0.
std::size_t CharacterLength(const unsigned char* s, std::size_t size) {
    const unsigned char lead = s[0];
    std::size_t length = 0;
    std::uint32_t code = 0;
    // C0 and C1 could begin only overlong forms, so they are refused here.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (size < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (s[i] & 0x3Fu);
    }
    // E0 80 AF decodes to 0x2F, which fits in one byte, so it is overlong.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // C2 9B decodes to 0x9B, a control character despite being valid UTF-8.
    const bool control = code >= 0x80 && code <= 0x9F;
    if (overlong || surrogate || control || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

std::string ShownName(const std::string& name) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t i = 0;
    while (i < name.size()) {
        const unsigned char c = s[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? CharacterLength(s + i, name.size() - i) : 0;
                   n > 0) {
            out.append(name, i, n);
            i += n;
        } else {
            Escape(out, c);
            ++i;
        }
    }
    return out;
}
