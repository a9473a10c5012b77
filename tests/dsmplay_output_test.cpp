// What the listener controls between the card and the sound device: volume and pause.
#include "tools/dsmplay/output_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct FakeDevice : AudioOut {
    std::uint64_t Played = 0;
    bool Paused = false;
    std::uint64_t FramesPlayed() override { return Played; }
    void Write(const void*, std::uint32_t) override {}
    void SetPaused(bool paused) override { Paused = paused; }
};

} // namespace

TEST(DsmplayOutput, VolumeScalesAndClipsBothFormats) {
    struct Case {
        AudioFormat Format;
        int Percent;
        std::vector<byte> In, Out;
    };
    const Case cases[] = {
        {{8000, 1, 8}, 50, {0x80, 0xC0, 0x40, 0xFF}, {0x80, 0xA0, 0x60, 0xBF}},
        {{8000, 1, 8}, 200, {0x80, 0xC0, 0x20, 0xFF}, {0x80, 0xFF, 0x00, 0xFF}},
        {{8000, 1, 8}, 0, {0x00, 0xFF}, {0x80, 0x80}},
        // 16-bit little-endian: 1000, -1000, 30000, -30000
        {{8000, 2, 16},
         150,
         {0xE8, 0x03, 0x18, 0xFC, 0x30, 0x75, 0xD0, 0x8A},
         {0xDC, 0x05, 0x24, 0xFA, 0xFF, 0x7F, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        std::vector<byte> out;
        const auto frames = static_cast<std::uint32_t>(c.In.size() / BytesPerFrame(c.Format));
        ScaleFrames(c.Format, c.Percent, c.In.data(), frames, out);
        EXPECT_EQ(out, c.Out) << c.Percent << "% of " << int(c.Format.Bits) << "-bit";
    }
}

// Paused, the device stops, and the card's play position stands still even if the device
// plays on (silence); it goes on from there afterwards, so the card neither races nor drops
// what it mixes.
TEST(DsmplayOutput, PausedPositionStandsStill) {
    ControlledOut out;
    auto device = std::make_unique<FakeDevice>();
    FakeDevice& d = *device;
    out.Inner = std::move(device);
    out.Format = AudioFormat{44100, 2, 16};
    d.Played = 1000;
    EXPECT_EQ(out.FramesPlayed(), 1000u);
    out.SetPaused(true);
    EXPECT_TRUE(d.Paused);
    d.Played = 5000;
    EXPECT_EQ(out.FramesPlayed(), 1000u);
    out.SetPaused(false);
    EXPECT_FALSE(d.Paused);
    EXPECT_EQ(out.FramesPlayed(), 1000u);
    d.Played = 5300;
    EXPECT_EQ(out.FramesPlayed(), 1300u);
}
