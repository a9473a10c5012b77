// delay() counts channel 0's counter: exact at the standard rate, short while the channel
// runs at 70 Hz, whatever the phase of the counter when it starts.
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void EndOfInterrupt() {
    outp(0x20, 0x20);
}

void SetReload(word reload) {
    outp(0x43, 0x36);
    outp(0x40, static_cast<byte>(reload));
    outp(0x40, static_cast<byte>(reload >> 8));
}

double DelayMs(word ms) {
    Ticks start = PcNow();
    delay(ms);
    return PcMilliseconds(PcNow() - start);
}

struct PcDelay : testing::Test {
    TestHost Host;
    void SetUp() override { PcPowerOn(Host); }
};

TEST_F(PcDelay, StandardRateGivesWhatWasAsked) {
    for (Ticks phase : {0u, 1u, 12345u, 32768u, 65535u}) {
        PcPowerOn(Host);
        PcIdleUntil(phase);
        EXPECT_NEAR(DelayMs(200), 200.0, 0.1) << "phase " << phase;
        EXPECT_NEAR(DelayMs(1), 1.0, 0.1) << "phase " << phase;
    }
    EXPECT_EQ(DelayMs(0), 0.0);
}

TEST_F(PcDelay, SeventyHertzShortensThePause) {
    struct Case {
        word Ms;
        double Low, High, Mean;
    };
    const Case cases[] = {{200, 50.0, 57.0, 54.0}, {50, 9.0, 14.0, 11.0}};
    for (const Case& c : cases) {
        double lowest = 1e9, highest = 0, sum = 0;
        int runs = 0;
        for (Ticks phase = 0; phase < 17045; phase += 97) {
            PcPowerOn(Host);
            setvect(8, EndOfInterrupt);
            SetReload(17045);
            PcIdleUntil(PcNow() + phase);
            double ms = DelayMs(c.Ms);
            lowest = std::min(lowest, ms);
            highest = std::max(highest, ms);
            sum += ms;
            ++runs;
        }
        // The figures are whole milliseconds; the longest pause is a whole number of periods.
        EXPECT_GE(lowest, c.Low - 0.5) << c.Ms;
        EXPECT_LT(highest, c.High + 0.5) << c.Ms;
        EXPECT_GT(highest - lowest, 3.0) << c.Ms << ": the phase matters";
        EXPECT_NEAR(sum / runs, c.Mean, 1.0) << c.Ms;
    }
}

word NewReload = 0;
void ReprogramOnce() {
    if (NewReload) {
        SetReload(NewReload);
        NewReload = 0;
    }
    outp(0x20, 0x20);
}

TEST_F(PcDelay, ReprogrammingDuringTheWaitChangesTheRest) {
    // At the standard rate a 200 ms delay would end near 200 ms; switched to 70 Hz at the
    // first tick (55 ms in), the remaining 145 ms worth of steps pass about four times faster.
    setvect(8, ReprogramOnce);
    NewReload = 17045;
    double ms = DelayMs(200);
    EXPECT_GT(ms, 55.0 + 30.0);
    EXPECT_LT(ms, 55.0 + 45.0);
}

// A quit asked for during the pause (by the host, at a retrace) ends it there: a run that is
// to end at a moment does not wait out the rest of the pause.
TEST_F(PcDelay, AQuitDuringThePauseEndsItThere) {
    const Ticks quitAt = PitHz * 30 / 1000;
    PcSchedule(
        quitAt, [](void*) { PcRequestQuit(); }, nullptr);
    EXPECT_EQ(DelayMs(200), PcMilliseconds(quitAt));
}

} // namespace
