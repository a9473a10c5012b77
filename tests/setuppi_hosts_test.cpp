// The setup program's front ends below the PC: keys read as bytes, the key codes of a US
// keyboard, and code page 437 in Unicode.
#include "host/portable/terminal_cp437.h"
#include "host/virtual/keys_stdin.h"
#include "pc/bios_keys.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr word U = BiosKeyUp;
constexpr word D = BiosKeyDown;
constexpr word L = BiosKeyLeft;
constexpr word R = BiosKeyRight;
constexpr word E = BiosKeyEnter;
constexpr word X = BiosKeyEsc;

// The keys that a host reading these bytes gives, and two more after them.
std::vector<word> KeysOf(const std::string& bytes, std::size_t count) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    std::unique_ptr<Host> host = OpenStdinKeysHost(fds[0]);
    EXPECT_EQ(host->Mode(), TimeMode::Virtual);
    std::vector<word> keys;
    // Two polls beyond the expected count show that the end of input gives Esc again and again,
    // not just once. Each poll must give a key, so a host that reports none fails here.
    for (std::size_t i = 0; i < count + 2; i++) {
        word key = 0;
        EXPECT_TRUE(host->PollKey(key));
        keys.push_back(key);
    }
    close(fds[0]);
    return keys;
}

TEST(SetuppiKeysTest, BytesBecomeBiosKeysAndTheEndOfInputIsEsc) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::vector<word> Keys;
    };
    // Expected words hold the scan code in the high byte and the character in the low one: 0x1E61
    // is the A key with 'a' (0x61). In "\r\n\n\r\r" the first two bytes make one Enter and the
    // other three one each, four in all. The last case gives its length because a plain literal
    // would end at the zero byte.
    const std::vector<Case> cases = {
        {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {U, D, R, L}},
        {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {U, D, R, L}},
        {"arrows with modifiers", "\x1b[1;5A\x1b[1;2B", {U, D}},
        {"other sequences are skipped", "\x1b[5~a\x1b[H\x1bOPb", {0x1E61, 0x3062}},
        {"CR, LF and CR LF are one Enter each", "\r\n\n\r\r", {E, E, E, E}},
        {"CR before another key", "\rq", {E, 0x1071}},
        {"lone Esc before a key", "\x1bx\x1b\x1b[A", {X, 0x2D78, X, U}},
        {"Esc at the end", "\x1b", {X}},
        {"cut-off sequence", "\x1b[1;", {X}},
        {"nothing", "", {}},
        {"bytes beyond ASCII", std::string("\x84\0", 2), {0x0084, 0x0000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<word> expected = c.Keys;
        // An Esc from the bytes themselves comes on top of these two: "\x1b" must give three in a
        // row, and so must the cut-off sequence, while empty input gives just two.
        expected.push_back(X);
        expected.push_back(X);
        EXPECT_EQ(KeysOf(c.Bytes, c.Keys.size()), expected);
    }
}

// Shifted and plain characters share a scan code, as 'a' 0x1E61 and 'A' 0x1E41 do. Control
// characters take that of their key, so 0x03 gets the C key's 0x2E, and a byte beyond ASCII has
// scan code 0.
TEST(SetuppiKeysTest, AsciiGetsTheScanCodeOfItsKey) {
    const std::vector<std::pair<byte, word>> cases = {
        {'a', 0x1E61},  {'A', 0x1E41},  {'z', 0x2C7A},  {'1', 0x0231},  {'0', 0x0B30},
        {'!', 0x0221},  {'?', 0x353F},  {'\\', 0x2B5C}, {' ', 0x3920},  {'\t', 0x0F09},
        {'\b', 0x0E08}, {'\r', 0x1C0D}, {0x1B, 0x011B}, {0x03, 0x2E03}, {0xE1, 0x00E1}};
    for (const auto& [c, key] : cases) {
        // The cast prints the byte as a number; streamed as it is, it would come out as a
        // character, often an unprintable one.
        EXPECT_EQ(BiosKeyForAscii(c), key) << "byte " << int{c};
    }
}

// Checks chosen characters by name first, then that no two codes share one, which also catches a
// wrong entry that duplicates another outside the named list.
TEST(SetuppiCp437Test, EveryByteHasItsOwnCharacter) {
    const std::vector<std::pair<byte, char32_t>> named = {
        {0xB2, U'▓'}, {0xCD, U'═'}, {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'},     {0xBC, U'╝'},
        {0xBA, U'║'}, {0xDA, U'┌'}, {0xBF, U'┐'}, {0xC0, U'└'}, {0xD9, U'┘'},     {0xC4, U'─'},
        {0xB3, U'│'}, {0x84, U'ä'}, {0x8E, U'Ä'}, {0x94, U'ö'}, {0xE1, U'ß'},     {0xFE, U'■'},
        {0x01, U'☺'}, {0x7F, U'⌂'}, {0x00, U' '}, {'A', U'A'},  {0xFF, U'\u00A0'}};
    for (const auto& [c, u] : named) {
        EXPECT_EQ(Cp437ToUnicode(c), u) << "byte " << int{c};
    }
    std::set<char32_t> seen;
    // Starts at 1 because code 0 also maps to the space, which belongs to 0x20. The other 255
    // codes must all differ, so 0xFF has to be the no-break space U+00A0 and not a plain one.
    for (int c = 1; c < 256; c++) {
        seen.insert(Cp437ToUnicode(static_cast<byte>(c)));
    }
    EXPECT_EQ(seen.size(), 255u);
    EXPECT_EQ(seen.count(U' '), 1u);
}

// Single and double lines count alike: 0xB3 and 0xBA both give up and down. Shades, blocks and the
// ASCII '+' have no lines, so their result is 0.
TEST(SetuppiCp437Test, LineDrawingCharactersKnowTheirLines) {
    const byte V = LineUp | LineDown;
    const byte H = LineLeft | LineRight;
    const std::vector<std::pair<byte, byte>> cases = {{0xB3, V},
                                                      {0xBA, V},
                                                      {0xC4, H},
                                                      {0xCD, H},
                                                      {0xDA, LineDown | LineRight},
                                                      {0xC9, LineDown | LineRight},
                                                      {0xBF, LineDown | LineLeft},
                                                      {0xBB, LineDown | LineLeft},
                                                      {0xC0, LineUp | LineRight},
                                                      {0xC8, LineUp | LineRight},
                                                      {0xD9, LineUp | LineLeft},
                                                      {0xBC, LineUp | LineLeft},
                                                      {0xC3, V | LineRight},
                                                      {0xB9, V | LineLeft},
                                                      {0xCB, H | LineDown},
                                                      {0xC1, H | LineUp},
                                                      {0xC5, V | H},
                                                      {0xD8, V | H},
                                                      {0xB2, 0},
                                                      {0xDB, 0},
                                                      {'+', 0}};
    for (const auto& [c, lines] : cases) {
        EXPECT_EQ(Cp437Lines(c), lines) << "byte " << int{c};
    }
    // In code page 437 the codes 0xB3 to 0xDA are line-drawing characters without a gap, so a 0 in
    // this range means a forgotten entry.
    for (int c = 0xB3; c <= 0xDA; c++) {
        EXPECT_NE(Cp437Lines(static_cast<byte>(c)), 0) << "byte " << c;
    }
}

TEST(SetuppiCp437Test, StringsFollowTheLocale) {
    // Copied into a string because later setlocale calls may overwrite the text that the returned
    // pointer leads to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A system without this locale returns null and leaves the locale as it was; the UTF-8 check
    // is then skipped rather than failed.
    if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) {
        EXPECT_EQ(Cp437ToLocale(" P\x84\x84Valiko \x8E\n"), " PääValiko Ä\n");
    }
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(Cp437ToLocale("Setuppi Savetetu.\n"), "Setuppi Savetetu.\n");
    EXPECT_EQ(Cp437ToLocale("\x84!"), "a!");
    EXPECT_EQ(Cp437ToLocale("\xDA\xC4\xBF\xB3\xBA\xCE\xB2\xDB\x8E\x94\xE1\x01"), "+-+||+##Ao??");
    // The locale belongs to the whole process, so later tests would inherit "C" without this. The
    // checks above are EXPECTs, which go on after a failure and so still reach it.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
