/*
 * Checks the path of a point from rotation to the screen: rotate stores turned points in objtm,
 * and DrawObject plots as many of them as it is told, moved by an offset. The results are read
 * back as the frame's nonzero bytes, so a test that draws repeatedly must clear the frame in
 * between.
 */
#include "demo/object.h"
#include "demo/screen.h"

#include "pc/host.h"
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class ObjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PcPowerOn(Pc);
        Set256();
        ClrMemo();
    }
    // Screen offsets that are not 0.
    static std::vector<int> Lit() {
        // The result is in rising order of offset, and points that land on the same pixel count
        // once.
        std::vector<int> lit;
        for (int i = 0; i < FrameBytes; ++i) {
            if (VideoPtr[i] != 0) {
                lit.push_back(i);
            }
        }
        return lit;
    }
    TestHost Pc;
};

bool Same(const object& a, const object& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

TEST_F(ObjectTest, RotatesWithTruncationAfterEveryStage) {
    struct Case {
        object Point;
        std::int16_t KX, KY, KZ;
        object Expected;
    };
    // With no turn, 25.9 and -25.9 become 25 and -25, so fractions are cut toward zero and not
    // rounded down. The results are whole numbers, which the case with three turns depends on.
    const Case cases[] = {
        {{25.9f, -25.9f, 3.2f}, 0, 0, 0, {25, -25, 3}}, {{25, 25, 25}, 1, 0, 0, {25, 28, 20}},
        {{25, 25, 25}, 0, 1, 0, {20, 25, 28}},          {{25, 25, 25}, 0, 0, 1, {28, 20, 25}},
        {{25, 25, 25}, 1, 1, 1, {25, 24, 23}},          {{-25, 25, -25}, -1, 0, 0, {-25, 28, -20}},
    };
    for (const Case& c : cases) {
        rotate(&c.Point, c.KX, c.KY, c.KZ, 1);
        EXPECT_TRUE(Same(objtm[0], c.Expected))
            << c.KX << c.KY << c.KZ << ": " << objtm[0].x << " " << objtm[0].y << " " << objtm[0].z;
    }
}

TEST_F(ObjectTest, NothingHappensForNoPoints) {
    const object point{1, 2, 3};
    objtm[0] = {7, 7, 7};
    rotate(&point, 0, 0, 0, 0);
    rotate(&point, 0, 0, 0, -3);
    EXPECT_TRUE(Same(objtm[0], object{7, 7, 7}));
    DrawObject(0, 0, 0, 0, 10);
    EXPECT_TRUE(Lit().empty());
}

TEST_F(ObjectTest, ProjectsOntoTheScreen) {
    struct Case {
        float X, Y, Z;
        int Offset; // -1: nothing drawn
    };
    // Coordinates are scaled by 800 / (810 + z), cut to whole numbers and moved by column 60 and
    // row 20. For 100, 100, 100 that is 80000 / 910 = 87.9, cut to 87: column 147, row 107. For
    // row 513 the offset 164220 less 2 * 65536 gives 33148.
    const Case cases[] = {
        {0, 0, 0, 20 * 320 + 60},
        {100, 100, 100, 107 * 320 + 147},
        {-1, 0, 0, 20 * 320 + 60},                    // -0.98 truncates toward zero
        {0, 0, -810, -1},                             // at the viewer
        {0, 0, -2000, -1},                            // behind it
        {0, 183, 0, -1},                              // row 200: past the frame
        {0, 500, 0, 33148},                           // row 513 wraps in 16 bits
        {1e30f, 0, 0, 20 * 320 + 60 - 32768 + 65536}, // out of range: -32768
    };
    for (const Case& c : cases) {
        ClrMemo();
        plot3d(c.X, c.Y, c.Z, 10);
        EXPECT_EQ(Lit(), c.Offset < 0 ? std::vector<int>{} : std::vector<int>{c.Offset})
            << c.X << "," << c.Y << "," << c.Z;
    }
}

TEST_F(ObjectTest, DrawsTheCubeWhereTheSceneNeedsIt) {
    const object cube[8] = {{-25, 25, -25}, {25, 25, -25}, {-25, -25, -25}, {25, -25, -25},
                            {-25, 25, 25},  {25, 25, 25},  {-25, -25, 25},  {25, -25, 25}};
    rotate(cube, 0, 0, 0, 8);
    DrawObject(100, 100, 100, 8, 10);
    const std::vector<int> lit = Lit();
    // Eight lit pixels mean that no two corners of the unturned cube fall together; for the turned
    // ones below the number is not checked, as corners may coincide.
    ASSERT_EQ(lit.size(), 8u);
    for (int k = 0; k < 200; k += 7) {
        ClrMemo();
        rotate(cube, static_cast<std::int16_t>(k), static_cast<std::int16_t>(2 * k),
               static_cast<std::int16_t>(3 * k), 8);
        DrawObject(100, 100, 100, 8, 10);
        for (int off : Lit()) {
            EXPECT_EQ(VideoPtr[off], 10);
            EXPECT_GE(off % 320, 107);
            EXPECT_LE(off % 320, 191);
            EXPECT_GE(off / 320, 67);
            EXPECT_LE(off / 320, 151);
        }
    }
}

TEST_F(ObjectTest, OffsetsAddInSixteenBits) {
    // The point is put into objtm directly, without rotate, so that the sum with DrawObject's
    // offset is the one thing tested.
    objtm[0] = {30000, 0, 0};
    DrawObject(30000, 0, 0, 1, 10); // 60,000 wraps to -5,536: far off to the left
    // -5536 * 800 / 810 = -5467.6 -> column -5407, row 20: offset 6,400 - 5,407 = 993
    EXPECT_EQ(Lit(), std::vector<int>{993});
}
