// The Sound Blaster paced by a device that works as SDL's does: on its own clock it takes a
// whole buffer at a time from the ring and counts the buffer played as it takes it, silence
// where the ring has too little. The card tops the ring up 70 times a second, and on a busy
// machine a top-up comes late now and then.
#include "host/sound/audio.h"
#include "music/device.h"
#include "music/kit.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct BufferedDevice : AudioOut {
    std::uint32_t Rate, Frames;
    std::uint64_t Written = 0; // frames the card gave
    std::uint64_t Taken = 0;   // frames the device took from the ring
    std::uint64_t Played = 0;  // frames the device played, silence included
    std::uint64_t Buffers = 0; // buffers taken
    int ShortBuffers = 0;      // taken with fewer frames than a buffer, once sound began
    BufferedDevice(std::uint32_t rate, std::uint32_t frames) : Rate(rate), Frames(frames) {}

    // Buffer k goes at k x Frames / Rate seconds.
    void TakeDue() {
        while (Buffers * Frames * PitHz / Rate <= PcNow()) {
            const std::uint64_t got = std::min<std::uint64_t>(Written - Taken, Frames);
            if (Written > 0 && got < Frames)
                ++ShortBuffers;
            Taken += got;
            Played += Frames;
            ++Buffers;
        }
    }
    std::uint64_t FramesPlayed() override {
        TakeDue();
        return Played;
    }
    void Write(const void*, std::uint32_t count) override {
        TakeDue();
        Written += count;
    }
    std::uint32_t WantedLead() const override { return SdlLead(Rate, Frames); }
};

struct DeviceHost : TestHost {
    BufferedDevice* Device = nullptr;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override {
        auto out = std::make_unique<BufferedDevice>(format.Rate, SdlDeviceFrames(format.Rate));
        Device = out.get();
        return out;
    }
};

// Every fifth top-up comes 15 ms late, right after one on time: the device may take its
// buffers in any phase against them, and never finds the ring short.
TEST(SdlPacing, ASoundBlasterToppingUpLateNeverLeavesTheDeviceShort) {
    struct Case {
        byte CardID;
        word MixRate;
    };
    for (Case c : {Case{1, 16000}, {2, 22050}, {3, 8000}, {4, 44100}, {4, 48000}}) {
        DeviceHost machine;
        PcPowerOn(machine);
        DSMCard card{};
        card.CardID = c.CardID;
        card.MixRate = c.MixRate;
        ASSERT_EQ(DSMInit(&card), 0);
        for (Ticks poll = 0; poll < 70 * 10; ++poll) {
            const Ticks late = poll % 5 == 4 ? PitHz * 15 / 1000 : 0;
            PcIdleUntil(poll * PitHz / 70 + late);
            DSMPoll();
        }
        EXPECT_GT(machine.Device->Played, 9u * c.MixRate); // the device played the whole time
        EXPECT_EQ(machine.Device->ShortBuffers, 0) << int(c.CardID) << " at " << c.MixRate;
        DSMDone();
    }
}

} // namespace
