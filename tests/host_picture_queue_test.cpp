// The window's pictures wait for their sound: each shows at the retrace nearest the moment its
// sound is heard, the newest due one wins, and a pause moves them all on.
#include "host/portable/picture_queue.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> Picture(std::uint8_t n) {
    return std::vector<std::uint8_t>(4, n);
}

// The picture shown at nowMs, 0 for none due; its scene must be its number's tens.
int Shown(PictureQueue& queue, double nowMs) {
    std::vector<std::uint8_t> out;
    int scene = -1;
    if (!TakeDuePicture(queue, nowMs, 7, out, scene))
        return 0;
    EXPECT_EQ(scene, out[0] / 10);
    return out[0];
}

} // namespace

TEST(PictureQueue, EachShowsAtTheRetraceNearestItsSound) {
    PictureQueue queue;
    // Drawn every 14 ms, heard 60 ms after.
    for (std::uint8_t n = 1; n <= 4; n++)
        HoldPicture(queue, Picture(n), 0, 14.0 * n, 14.0 * n + 60);
    EXPECT_EQ(Shown(queue, 56), 0);  // 14 + 60 = 74 is more than half a retrace away
    EXPECT_EQ(Shown(queue, 70), 1);  // 74, within 7 ms
    EXPECT_EQ(Shown(queue, 84), 2);  // 88
    EXPECT_EQ(Shown(queue, 126), 4); // 102 and 116 both due: the newer shows, the older never
    EXPECT_TRUE(queue.Waiting.empty());
    EXPECT_EQ(queue.Spare.size(), 4u); // their buffers are kept for the next pictures
}

TEST(PictureQueue, APauseMovesThemOnAndNoneWaitsLong) {
    PictureQueue queue;
    HoldPicture(queue, Picture(21), 2, 0, 50);
    HoldPicture(queue, Picture(32), 3, 0, 10000); // a device that holds seconds: a quarter at most
    DelayPictures(queue, 1000);                   // paused for a second after they were drawn
    EXPECT_EQ(Shown(queue, 50), 0);
    EXPECT_EQ(Shown(queue, 1050), 21);
    EXPECT_EQ(Shown(queue, 1000 + LongestPictureWaitMs), 32);

    HoldPicture(queue, Picture(3), 0, 0, 10);
    DropPictures(queue); // a new run: none of them will show
    EXPECT_EQ(Shown(queue, 100), 0);
}
