/*
 * Checks the two 320x200 frames the demo draws with: the screen at VideoPtr and the buffer at
 * PuhverPtr. The fixture powers on the PC, sets the video mode and gives each frame its own fill,
 * so a write to the wrong frame shows. The tests then clear, copy or plot, and read the frames
 * back.
 */
#include "demo/screen.h"

#include "pc/host.h"
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PcPowerOn(Pc);
        Set256();
        // Neither fill is 0, the value the clears write, so a frame left alone can be told from a
        // cleared one.
        std::memset(VideoPtr, 0x11, FrameBytes);
        std::memset(PuhverPtr, 0x22, FrameBytes);
    }
    static bool All(const byte* frame, byte v) {
        return std::all_of(frame, frame + FrameBytes, [v](byte b) { return b == v; });
    }
    TestHost Pc;
};

} // namespace

TEST_F(ScreenTest, ScreenIsTheModeThirteenFrame) {
    EXPECT_EQ(BiosVideoMode(), 0x13);
    EXPECT_EQ(VideoPtr, MK_FP(0xA000, 0));
}

TEST_F(ScreenTest, ClearsTouchOnlyTheirFrames) {
    ClrMemo();
    EXPECT_TRUE(All(VideoPtr, 0));
    EXPECT_TRUE(All(PuhverPtr, 0x22));

    std::memset(VideoPtr, 0x11, FrameBytes);
    ClrMemox();
    EXPECT_TRUE(All(PuhverPtr, 0));
    EXPECT_TRUE(All(VideoPtr, 0x11));

    std::memset(PuhverPtr, 0x22, FrameBytes);
    ClrMem();
    EXPECT_TRUE(All(PuhverPtr, 0));
    EXPECT_TRUE(All(VideoPtr, 0));
}

TEST_F(ScreenTest, CopyShowsTheBufferAndKeepsIt) {
    for (int i = 0; i < FrameBytes; ++i) {
        // Neighbouring rows differ under this pattern (320 * 7 is 192 modulo 256), so a copy that
        // is one row off fails.
        PuhverPtr[i] = static_cast<byte>(i * 7);
    }
    RunkkaaMemorya();
    EXPECT_EQ(std::memcmp(VideoPtr, PuhverPtr, FrameBytes), 0);
    std::memset(VideoPtr, 0, FrameBytes);
    RunkkaaMemorya();
    EXPECT_EQ(std::memcmp(VideoPtr, PuhverPtr, FrameBytes), 0);
    // Two blank frames would compare equal too; the last byte must still be 249.
    EXPECT_EQ(PuhverPtr[FrameBytes - 1], static_cast<byte>((FrameBytes - 1) * 7));
}

TEST_F(ScreenTest, PutPixelAtSixteenBitOffsets) {
    struct Case {
        std::int16_t X, Y, Col;
        int Offset; // -1: falls past the buffer and is dropped
        byte Stored;
    };
    // The offset is Y * 320 + X kept to 16 bits, and it must be below 64,000 to be stored: (0, -1)
    // gives -320, which is 65,216 unsigned.
    const Case cases[] = {
        {0, 1, 5, 320, 5},           {319, 199, 6, 63999, 6},
        {10, 10, 0x1FF, 3210, 0xFF}, // only the low 8 bits
        {-1, 1, 7, 319, 7},          // a row's end wraps onto the row above
        {320, 199, 8, -1, 0},        // offset 64,000
        {0, -1, 9, -1, 0},           // offset 65,216
        {0, 205, 9, 64, 9},          // 65,600 wraps to 64 in 16 bits
    };
    for (const Case& c : cases) {
        std::memset(PuhverPtr, 0x22, FrameBytes);
        PutPixel(c.X, c.Y, c.Col);
        int changed = 0;
        for (int i = 0; i < FrameBytes; ++i) {
            if (PuhverPtr[i] != 0x22) {
                ++changed;
                EXPECT_EQ(i, c.Offset) << c.X << "," << c.Y;
                EXPECT_EQ(PuhverPtr[i], c.Stored) << c.X << "," << c.Y;
            }
        }
        // The loop looks only at bytes that changed, so this count is what catches a pixel that
        // never landed.
        EXPECT_EQ(changed, c.Offset < 0 ? 0 : 1) << c.X << "," << c.Y;
    }
}
