// The PC's clock: time stands still between wait points, events come in time order with the
// clock at their time, and real time follows the host's clock without spinning.
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, Ticks>> Seen;

void Note(void* ctx) {
    Seen.emplace_back(static_cast<int>(reinterpret_cast<std::intptr_t>(ctx)), PcNow());
}
void* Tag(int n) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(n));
}

struct PcClock : testing::Test {
    TestHost Host;
    void SetUp() override {
        PcPowerOn(Host);
        Seen.clear();
    }
};

TEST_F(PcClock, EventsComeInTimeOrderWithTheClockAtTheirTime) {
    PcSchedule(300, Note, Tag(3));
    PcSchedule(100, Note, Tag(1));
    PcEventId cancelled = PcSchedule(200, Note, Tag(9));
    PcSchedule(300, Note, Tag(4)); // same time: after the one scheduled first
    PcCancel(cancelled);
    EXPECT_EQ(PcNow(), 0u);
    PcIdleUntil(250);
    EXPECT_EQ(PcNow(), 250u);
    PcIdleUntil(1000);
    std::vector<std::pair<int, Ticks>> want{{1, 100}, {3, 300}, {4, 300}};
    EXPECT_EQ(Seen, want);
}

TEST_F(PcClock, TimeStandsStillBetweenWaitPoints) {
    Ticks before = PcNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(PcNow(), before);
}

TEST_F(PcClock, IdleDeliversTheNextEventAndNoMore) {
    PcSchedule(50, Note, Tag(1));
    PcSchedule(60, Note, Tag(2));
    PcIdle();
    EXPECT_EQ(PcNow(), 50u);
    ASSERT_EQ(Seen.size(), 1u);
    PcIdle();
    EXPECT_EQ(PcNow(), 60u);
    EXPECT_EQ(Seen.size(), 2u);
}

TEST_F(PcClock, EventScheduledInThePastRunsAtTheNextWaitPoint) {
    PcIdleUntil(1000);
    PcSchedule(10, Note, Tag(1));
    PcIdleUntil(1000);
    std::vector<std::pair<int, Ticks>> want{{1, 1000}};
    EXPECT_EQ(Seen, want);
}

TEST_F(PcClock, QuitRequestIsAFlagThatPowerOnClears) {
    EXPECT_FALSE(PcQuitRequested());
    PcRequestQuit();
    EXPECT_TRUE(PcQuitRequested());
    EXPECT_EQ(PcInterruptSignal(), 0); // a normal end
    PcPowerOn(Host);
    EXPECT_FALSE(PcQuitRequested());
}

TEST_F(PcClock, AnInterruptIsAQuitThatRemembersItsSignal) {
    PcRequestInterrupt(15);
    EXPECT_TRUE(PcQuitRequested());
    EXPECT_EQ(PcInterruptSignal(), 15);
    PcRequestQuit(); // closing the window afterwards does not make it a normal end
    EXPECT_EQ(PcInterruptSignal(), 15);
    PcPowerOn(Host);
    EXPECT_EQ(PcInterruptSignal(), 0);
}

TEST_F(PcClock, ARestartIsAQuitOfItsOwnThatASignalStillOutranks) {
    PcRequestRestart();
    EXPECT_TRUE(PcQuitRequested());
    EXPECT_TRUE(PcRestartRequested());
    EXPECT_EQ(PcInterruptSignal(), 0); // no signal's number
    PcRequestInterrupt(2);             // Ctrl+C while the run ends for the restart
    EXPECT_EQ(PcInterruptSignal(), 2);
    PcPowerOn(Host);
    EXPECT_FALSE(PcRestartRequested());
    EXPECT_FALSE(PcQuitRequested());
}

TEST(PcRealTime, WaitsSleepAndABusyProgramCatchesUp) {
    TestHost host(TimeMode::Real);
    PcPowerOn(host);
    using namespace std::chrono;
    auto start = steady_clock::now();
    auto cpuStart = std::clock();
    PcIdleUntil(PitHz / 50); // 20 ms
    auto waited = steady_clock::now() - start;
    EXPECT_GE(waited, milliseconds(20));
    EXPECT_LT(std::clock() - cpuStart, CLOCKS_PER_SEC / 100); // slept, did not spin

    // The program is busy for 40 ms; the next wait delivers the retraces it missed.
    std::this_thread::sleep_for(milliseconds(40));
    int before = host.Retraces;
    PcIdle();
    EXPECT_GE(host.Retraces - before, 2);
    EXPECT_GE(PcMilliseconds(PcNow()), 55.0);
}

TEST(PcRealTime, APauseStopsTheClockAndItGoesOnWhereItStood) {
    TestHost host(TimeMode::Real);
    PcPowerOn(host);
    PcSetPaused(true);
    PcSetPaused(true); // a second pause changes nothing
    EXPECT_TRUE(PcPaused());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    PcSetPaused(false);
    EXPECT_FALSE(PcPaused());
    // The 60 ms paused do not count: the next wait ends at the first retrace, 14.3 ms in,
    // instead of catching up on the four that fell into the pause.
    PcIdle();
    EXPECT_EQ(host.Retraces, 1);
    EXPECT_LT(PcMilliseconds(PcNow()), 50.0);
}

TEST(PcRealTime, ARunCaughtUpInVirtualTimeGoesOnInRealTimeFromWhereItStands) {
    TestHost host(TimeMode::Virtual);
    PcPowerOn(host);
    PcIdleUntil(100 * PitHz); // 100 s in no time
    const int caughtUp = host.Retraces;
    PcSetTimeMode(TimeMode::Real);
    EXPECT_EQ(PcTimeMode(), TimeMode::Real);
    EXPECT_EQ(PcNow(), 100 * PitHz);
    using namespace std::chrono;
    const auto start = steady_clock::now();
    // The next retrace is 14.3 ms away in real time: neither at once, as if the host's clock
    // stood at power-on plus 100 s long ago, nor 100 s away.
    PcIdle();
    const auto waited = steady_clock::now() - start;
    EXPECT_EQ(host.Retraces, caughtUp + 1);
    EXPECT_GE(waited, milliseconds(5));
    EXPECT_LT(waited, seconds(5));
    EXPECT_LT(PcMilliseconds(PcNow()), 100020.0);
    // A busy stretch after the change is caught up on, as in any real-time run.
    std::this_thread::sleep_for(milliseconds(40));
    PcIdle();
    EXPECT_GE(PcMilliseconds(PcNow()), 100040.0);
}

// A host that waits its own way: the clock asks it to, with a time that is never early.
struct OwnSleepHost : TestHost {
    OwnSleepHost() : TestHost(TimeMode::Real) {}
    std::vector<std::chrono::steady_clock::time_point> Asked;
    void SleepUntil(std::chrono::steady_clock::time_point until) override {
        Asked.push_back(until);
        Host::SleepUntil(until);
    }
};

TEST(PcRealTime, WaitsGoThroughTheHostsSleep) {
    OwnSleepHost host;
    using namespace std::chrono;
    const auto powerOn = steady_clock::now();
    PcPowerOn(host);
    PcIdleUntil(PitHz / 100); // 10 ms: the retrace at 0 and the one at 1/70 s is not due yet
    ASSERT_FALSE(host.Asked.empty());
    EXPECT_GE(host.Asked.back() - powerOn, milliseconds(10));
    EXPECT_LT(host.Asked.back() - powerOn, milliseconds(100));
    EXPECT_GE(steady_clock::now() - powerOn, milliseconds(10));
}

// A host whose clock moves only when the test moves it, and whose sleeps return at once, as
// the page lets the PC run on through a short wait: the PC's time gets ahead of its clock.
struct RunAheadHost : TestHost {
    RunAheadHost() : TestHost(TimeMode::Real) {}
    std::chrono::steady_clock::time_point Clock = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point SteadyNow() override { return Clock; }
    void SleepUntil(std::chrono::steady_clock::time_point) override {}
};

TEST(PcRealTime, FramesAheadCountWhatThePcsTimeStandsBeyondItsClock) {
    using namespace std::chrono;
    RunAheadHost host;
    PcPowerOn(host);
    EXPECT_EQ(PcFramesAhead(16000), 0u);
    PcIdleUntil(PitHz / 10); // 100 ms of the PC's time, none of the host's
    EXPECT_NEAR(static_cast<double>(PcFramesAhead(16000)), 1600, 1); // to the pulse
    EXPECT_NEAR(static_cast<double>(PcFramesAhead(44100)), 4410, 1);
    host.Clock += milliseconds(60);
    EXPECT_NEAR(static_cast<double>(PcFramesAhead(16000)), 640, 1);
    PcSetPaused(true);
    EXPECT_EQ(PcFramesAhead(16000), 0u);
    PcSetPaused(false);
    host.Clock += milliseconds(100); // the clock is past the PC's time: nothing ahead
    EXPECT_EQ(PcFramesAhead(16000), 0u);
    PcSetTimeMode(TimeMode::Virtual);
    EXPECT_EQ(PcFramesAhead(16000), 0u);
}

} // namespace
