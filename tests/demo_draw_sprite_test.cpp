/*
 * Checks how RotaBOBnPUT turns a 32x32 sprite about its pixel (16, 16) and draws it into the
 * buffer at PuhverPtr. Each test fills Bob first, draws it at a centre and an angle, and reads the
 * buffer back. No video mode is set, as the screen is not looked at.
 */
#include "demo/pictures.h"
#include "demo/screen.h"
#include "demo/sprite.h"

#include "pc/host.h"
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class SpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PcPowerOn(Pc);
        std::memset(PuhverPtr, 0, FrameBytes);
    }
    static byte At(int x, int y) { return PuhverPtr[y * 320 + x]; }
    static int Lit() {
        int lit = 0;
        for (int i = 0; i < FrameBytes; ++i) {
            lit += PuhverPtr[i] != 0 ? 1 : 0;
        }
        return lit;
    }
    TestHost Pc;
    byte Bob[BobBytes];
};

} // namespace

TEST_F(SpriteTest, AngleZeroCopiesAroundTheCentrePixel) {
    for (int i = 0; i < BobBytes; ++i) {
        // Values run from 1 to 251: never 0, which Lit would not count, and out of step with the
        // 32-pixel rows, so swapped neighbouring rows show.
        Bob[i] = static_cast<byte>(i % 251 + 1);
    }
    RotaBOBnPUT(Bob, 160, 100, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(At(144 + x, 84 + y), Bob[y * 32 + x]) << x << "," << y;
        }
    }
    EXPECT_EQ(Lit(), BobBytes);
}

TEST_F(SpriteTest, TurnedPixelsLandByTruncation) {
    std::memset(Bob, 1, BobBytes);
    Bob[16 * 32 + 16] = 2; // (16, 16)
    Bob[16 * 32 + 17] = 3; // (17, 16): later in the loop, so it stays
    Bob[0] = 4;            // (0, 0)
    // The angle is in radians, and turned offsets are cut toward zero. (17, 16) is (1, 0) from the
    // centre and turns to (0.54, 0.84), so it lands on the centre; (0, 0) turns from (-16, -16) to
    // (4.8, -22.1), which gives (164, 78).
    RotaBOBnPUT(Bob, 160, 100, 1);
    EXPECT_EQ(At(160, 100), 3);
    EXPECT_EQ(At(164, 78), 4);
    // The other 192 of the 1024 pixels fell on places that were also hit by another.
    EXPECT_EQ(Lit(), 832);

    std::memset(PuhverPtr, 0, FrameBytes);
    RotaBOBnPUT(Bob, 160, 100, 3);
    EXPECT_EQ(At(178, 113), 4);
}

TEST_F(SpriteTest, NoTransparencyAndNoClearBetweenCalls) {
    std::memset(Bob, 0, BobBytes);
    std::memset(PuhverPtr, 9, FrameBytes);
    RotaBOBnPUT(Bob, 160, 100, 0);
    EXPECT_EQ(At(144, 84), 0);
    EXPECT_EQ(At(175, 115), 0);
    EXPECT_EQ(At(143, 84), 9);

    std::memset(Bob, 5, BobBytes);
    RotaBOBnPUT(Bob, 160, 100, 1); // leaves holes where the unturned copy still shows
    int holes = 0;
    for (int y = 84; y < 116; ++y) {
        for (int x = 144; x < 176; ++x) {
            holes += At(x, y) == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(holes, 0);
}

TEST_F(SpriteTest, NearTheEdgesNothingLandsOutsideTheBuffer) {
    std::memset(Bob, 7, BobBytes);
    for (int angle = 0; angle < 7; ++angle) {
        RotaBOBnPUT(Bob, 0, 0, static_cast<std::int16_t>(angle));
        RotaBOBnPUT(Bob, 319, 199, static_cast<std::int16_t>(angle));
    }
    // The centre pixel turns onto itself at every angle, so both corners must be lit.
    EXPECT_EQ(At(0, 0), 7);
    EXPECT_EQ(At(319, 199), 7);
}
