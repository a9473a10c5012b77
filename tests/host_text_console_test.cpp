#include "host/portable/text_console.h"

#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TextConsole : ::testing::Test {
    TestHost host;
    ConsoleCursor cursor;

    void SetUp() override {
        PcPowerOn(host);
        BiosSetMode(0x03);
    }

    void Write(const std::string& text) {
        ConsoleWrite(cursor, reinterpret_cast<const byte*>(text.data()), text.size());
    }

    // The characters of row y, trailing blanks dropped.
    static std::string Row(int y) {
        std::string s;
        for (int x = 0; x < ConsoleColumns; x++)
            s += static_cast<char>(*MK_FP(0xB800, static_cast<word>((y * 80 + x) * 2)));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }

    static byte Attribute(int x, int y) {
        return *MK_FP(0xB800, static_cast<word>((y * 80 + x) * 2 + 1));
    }
};

TEST_F(TextConsole, CarriageReturnsAndLineFeedsPlaceTheLines) {
    Write("Teki:\r\n  Musa\r\n\r\n x\x84\x84");
    EXPECT_EQ(Row(0), "Teki:");
    EXPECT_EQ(Row(1), "  Musa");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), " x\x84\x84");
    EXPECT_EQ(Attribute(1, 3), ConsoleAttribute);
    EXPECT_EQ(cursor.Column, 4);
    EXPECT_EQ(cursor.Row, 3);

    // A bare line feed starts the next row at its first column, as CR LF would.
    Write("ab\ncd\rX\by\a");
    EXPECT_EQ(Row(3), " x\x84\x84"
                      "ab");
    EXPECT_EQ(Row(4), "yd");
}

TEST_F(TextConsole, LongLinesWrapAndTheBottomRowScrolls) {
    Write(std::string(80, 'a') + "b");
    EXPECT_EQ(Row(0), std::string(80, 'a'));
    EXPECT_EQ(Row(1), "b");

    for (int i = 0; i < 23; i++)
        Write("\r\n" + std::to_string(i));
    EXPECT_EQ(cursor.Row, 24);
    EXPECT_EQ(Row(24), "22");
    Write("\r\nlast");
    EXPECT_EQ(cursor.Row, 24);
    EXPECT_EQ(Row(0), "b"); // the first row has scrolled away
    EXPECT_EQ(Row(23), "22");
    EXPECT_EQ(Row(24), "last");
    EXPECT_EQ(Attribute(79, 24), ConsoleAttribute);

    // A character in the last cell of the screen scrolls at once.
    Write(std::string(76, '.'));
    EXPECT_EQ(Row(23), "last" + std::string(76, '.'));
    EXPECT_EQ(cursor.Row, 24);
    EXPECT_EQ(cursor.Column, 0);
}

} // namespace
