// The Sound Blaster paced by a device that works as SDL's does: on its own clock it takes a
// whole buffer at a time from the ring and counts the buffer played as it takes it, silence
// where the ring has too little. The card tops the ring up 70 times a second, and on a busy
// machine a top-up comes late now and then.
#include "host/sound/audio.h"
#include "music/device.h"
#include "music/kit.h"
#include "music/mixer.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

// What a device on its own clock was given and did, kept after the kit closed it.
struct DeviceRecord {
    std::uint32_t Rate = 0, Frames = 0, FrameBytes = 0, WantedLead = 0;
    std::vector<std::uint8_t> Given;
    std::uint64_t Written = 0, Taken = 0, Played = 0, Buffers = 0;
    std::uint64_t Dropped = 0; // frames that found the ring full
    int ShortBuffers = 0;      // taken with fewer frames than a buffer, once sound began
    std::int64_t LeastLead = INT64_MAX, MostLead = 0; // frames in the ring before a take
};

// A device on a clock of its own, as SDL's: a whole buffer at a time, counted played as it
// is taken, from a ring of a quarter of a second. Its clock shows DeviceSeconds(t) when the
// host's shows t seconds since it opened.
struct OwnClockDevice : AudioOut {
    DeviceRecord& R;
    std::function<double(double)> DeviceSeconds;
    std::function<double()> HostSeconds; // since opening
    OwnClockDevice(DeviceRecord& r, const AudioFormat& f, std::function<double(double)> pace,
                   std::function<double()> host)
        : R(r), DeviceSeconds(std::move(pace)), HostSeconds(std::move(host)) {
        R.Rate = f.Rate;
        R.Frames = SdlDeviceFrames(f.Rate);
        R.FrameBytes = f.Channels * f.Bits / 8u;
        R.WantedLead = SdlLead(R.Rate, R.Frames);
    }

    void TakeDue() {
        const double due = DeviceSeconds(HostSeconds()) * R.Rate;
        while (static_cast<double>(R.Buffers * R.Frames) <= due) {
            const auto lead = static_cast<std::int64_t>(R.Written - R.Taken);
            if (R.Written > 0) {
                R.LeastLead = std::min(R.LeastLead, lead);
                R.MostLead = std::max(R.MostLead, lead);
            }
            const std::uint64_t got = std::min<std::uint64_t>(R.Written - R.Taken, R.Frames);
            if (R.Written > 0 && got < R.Frames)
                ++R.ShortBuffers;
            R.Taken += got;
            R.Played += R.Frames;
            ++R.Buffers;
        }
    }
    std::uint64_t FramesPlayed() override {
        TakeDue();
        return R.Played;
    }
    void Write(const void* frames, std::uint32_t count) override {
        TakeDue();
        const std::uint64_t room = R.Rate / 4 - (R.Written - R.Taken);
        const std::uint64_t n = std::min<std::uint64_t>(count, room);
        R.Dropped += count - n;
        const auto* bytes = static_cast<const std::uint8_t*>(frames);
        R.Given.insert(R.Given.end(), bytes, bytes + n * R.FrameBytes);
        R.Written += n;
    }
    std::uint32_t WantedLead() const override { return R.WantedLead; }
};

// Real time on a host clock that moves only when the PC sleeps: the program takes no time.
struct OwnClockHost : TestHost {
    std::chrono::steady_clock::time_point Clock{std::chrono::seconds(1)};
    std::chrono::steady_clock::time_point Opened;
    std::function<double(double)> Pace;
    DeviceRecord Device;
    OwnClockHost() : TestHost(TimeMode::Real) {}
    std::chrono::steady_clock::time_point SteadyNow() override { return Clock; }
    void SleepUntil(std::chrono::steady_clock::time_point until) override {
        Clock = std::max(Clock, until);
    }
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override {
        Opened = Clock;
        return std::make_unique<OwnClockDevice>(Device, format, Pace, [this] {
            return std::chrono::duration<double>(Clock - Opened).count();
        });
    }
};

struct Card {
    byte CardID;
    word MixRate;
};

// Plays the song for seconds of PC time on the host, serviced 70 times a second as the
// timer service does.
void PlaySong(TestHost& host, Card c, double seconds) {
    PcPowerOn(host);
    DSMCard card{};
    card.CardID = c.CardID;
    card.MixRate = c.MixRate;
    ASSERT_EQ(DSMInit(&card), 0);
    DSM* song = DSMLoad((std::string(DATA_DIR) + "/kiksa.tav").c_str(), 0);
    ASSERT_NE(song, nullptr);
    DSMSetupVoices(song->Song.NumChannels, song->Song.MasterVolume);
    DSMPlayMusic(song);
    const auto end = static_cast<Ticks>(seconds * PitHz);
    for (Ticks poll = 1; poll * PitHz / 70 <= end; ++poll) {
        PcIdleUntil(poll * PitHz / 70);
        DSMPoll();
    }
    DSMStopMusic();
    DSMFree(song);
    DSMDone();
}

struct Drift {
    std::string Name;
    std::function<double(double)> DeviceSeconds;
};

Drift Fixed(double part) {
    char name[40];
    std::snprintf(name, sizeof name, "%+.2f%%", part * 100);
    return Drift{name, [part](double t) { return t * (1 + part); }};
}

// The device's pace swings between 2% fast and 2% slow once a minute.
Drift Swinging() {
    constexpr double Swing = 0.02, Period = 60;
    constexpr double Pi = 3.14159265358979;
    return Drift{"swinging +-2% a minute", [](double t) {
                     return t + Swing * Period / (2 * Pi) * (1 - std::cos(2 * Pi * t / Period));
                 }};
}

// The whole song on every card, on a device that runs fast, slow or at a changing pace
// against the host's clock: the PC's clock follows the device, so the device gets every frame
// of the song once, in order, as a virtual-time run makes them, and the frames in its ring
// stay within a band however long it plays.
TEST(SdlPacing, EveryCardKeepsPaceWithADeviceOnItsOwnClock) {
    const double songSeconds = 230.5;
    const std::vector<Drift> drifts = {Fixed(0.0001), Fixed(-0.0001), Fixed(0.005), Fixed(-0.005),
                                       Fixed(0.02),   Fixed(-0.02),   Swinging()};
    for (Card c : {Card{1, 16000}, {2, 22050}, {3, 16000}, {4, 44100}, {4, 16000}, {5, 0}}) {
        TestHost reference;
        reference.KeepAudio = true;
        PlaySong(reference, c, songSeconds + 5);
        for (const Drift& d : drifts) {
            SCOPED_TRACE(std::string("card ") + std::to_string(c.CardID) + " at " +
                         std::to_string(c.MixRate) + ", device " + d.Name);
            OwnClockHost host;
            host.Pace = d.DeviceSeconds;
            PlaySong(host, c, songSeconds);
            const DeviceRecord& dev = host.Device;
            EXPECT_EQ(dev.ShortBuffers, 0);
            EXPECT_EQ(dev.Dropped, 0u);
            // The card starts with a lead of silence (the Gravis Ultrasound), then the song.
            std::size_t lead = 0;
            if (c.CardID == 5)
                lead = std::size_t{std::max(GUSMixRate / 100, dev.WantedLead)} * dev.FrameBytes;
            ASSERT_GT(dev.Given.size(), lead);
            const std::size_t song = dev.Given.size() - lead;
            EXPECT_GT(song, std::size_t{dev.Rate} * 225 * dev.FrameBytes);
            ASSERT_LE(song, reference.Audio.size());
            EXPECT_EQ(std::memcmp(dev.Given.data() + lead, reference.Audio.data(), song), 0);
            EXPECT_GE(dev.LeastLead, std::int64_t{dev.Frames});
            // A fixed band: a tick of the Gravis Ultrasound and two device buffers at most.
            EXPECT_LE(dev.MostLead - dev.LeastLead, std::int64_t{dev.Rate} * 30 / 1000);
            std::printf("card %d at %5u Hz, device %-22s: %5.1f to %5.1f ms in the ring\n",
                        c.CardID, dev.Rate, d.Name.c_str(),
                        static_cast<double>(dev.LeastLead) * 1000 / dev.Rate,
                        static_cast<double>(dev.MostLead) * 1000 / dev.Rate);
        }
    }
}

// A device that stops taking sound for two seconds (a sound server suspending it) holds the
// PC's clock back no longer than it takes to see it stopped; afterwards the clock follows it
// again and it gets every frame from where the ring ran over.
TEST(SdlPacing, ADeviceThatStopsDoesNotHoldTheClockBack) {
    OwnClockHost host;
    host.Pace = [](double t) { return t < 100 ? t : t < 102 ? 100 : t - 2; };
    PlaySong(host, Card{5, 0}, 110);
    const double hostSeconds = std::chrono::duration<double>(host.Clock - host.Opened).count();
    EXPECT_LT(hostSeconds, 110.4);
    EXPECT_EQ(host.Device.ShortBuffers, 0);
}

} // namespace
