// Where a run is shown from: the window's seek keys and where each leads, the gate a run
// passes at its start, and the order a pause and a start take sound and picture in. No window
// opens: the keys go through the window's key table as SDL codes.
#include "host/portable/catch_up_audio.h"
#include "host/portable/run_start.h"
#include "host/window.h"
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Ticks Second = PitHz;

// A run seen up to scene 3: scenes 1 to 3 started at 10, 50 and 80 s, 4 to 6 not yet.
RunProgress RunInScene(int scene) {
    RunProgress run;
    run.SceneStarts[1] = 10 * Second;
    run.SceneStarts[2] = 50 * Second;
    run.SceneStarts[3] = 80 * Second;
    run.Scene = scene;
    return run;
}

// A start as a failure tells it: the moment in seconds and ticks, the scene, paused or not.
std::string Told(const RunStart& start) {
    return "at " + std::to_string(start.At / Second) + " s + " + std::to_string(start.At % Second) +
           " ticks, scene " + std::to_string(start.Scene) +
           (start.Paused ? ", paused" : ", running");
}

TEST(RunStart, EachSeekKeyLeadsWhereItSays) {
    struct KeyCase {
        const char* What;
        int Sym;
        bool Paused;
        int Scene;
        Ticks Now;
        bool Seeks;
        RunStart Expected; // the next run's start
    };
    const KeyCase cases[] = {
        {"Left: 10 s back", SDLK_LEFT, false, 3, 90 * Second, true, {80 * Second, 0, false}},
        {"Left near power-on", SDLK_LEFT, false, 1, 4 * Second, true, {0, 0, false}},
        {"Left while paused", SDLK_LEFT, true, 3, 90 * Second, true, {80 * Second, 0, true}},
        {"Right: 10 s on", SDLK_RIGHT, false, 3, 90 * Second, true, {100 * Second, 0, false}},
        {"Page Up: the scene before",
         SDLK_PAGEUP,
         false,
         3,
         90 * Second,
         true,
         {50 * Second, 0, false}},
        {"Page Up in the first scene",
         SDLK_PAGEUP,
         false,
         1,
         20 * Second,
         true,
         {10 * Second, 0, false}},
        {"Page Down: a scene seen",
         SDLK_PAGEDOWN,
         false,
         2,
         60 * Second,
         true,
         {80 * Second, 0, false}},
        {"Page Down: a scene not seen yet",
         SDLK_PAGEDOWN,
         false,
         3,
         90 * Second,
         true,
         {90 * Second, 4, false}},
        {"Page Down in the last scene", SDLK_PAGEDOWN, false, 6, 200 * Second, false, {}},
        {"Home: power-on", SDLK_HOME, false, 3, 90 * Second, true, {0, 0, false}},
        {"Home while paused", SDLK_HOME, true, 3, 90 * Second, true, {0, 0, true}},
        {"full stop while paused: a retrace on",
         SDLK_PERIOD,
         true,
         3,
         90 * Second,
         true,
         {90 * Second + 1, 0, true}},
        {"full stop while running", SDLK_PERIOD, false, 3, 90 * Second, false, {}},
    };
    for (const KeyCase& c : cases) {
        const SeekRequest seek = SeekForKey(WindowKeyFor(c.Sym, 0), c.Now, c.Paused, c.Scene);
        ASSERT_EQ(seek.To != Seek::None, c.Seeks) << c.What;
        if (!c.Seeks)
            continue;
        EXPECT_EQ(seek.From, c.Now) << c.What;
        const RunStart start = StartAfterSeek(RunInScene(c.Scene), seek);
        EXPECT_EQ(Told(start), Told(c.Expected)) << c.What;
    }
}

// Seek keys pressed before the run has ended for the first add to it: those of its kind
// count, each the other way less one; other keys are dropped.
TEST(RunStart, PressesInQuickSuccessionAddUp) {
    struct PressCase {
        const char* What;
        std::vector<Seek> Presses;
        int Scene;
        Ticks Now;
        RunStart Expected;
    };
    const PressCase cases[] = {
        {"ten Right: 100 s on", std::vector<Seek>(10, Seek::Forward), 3, 0, {100 * Second, 0}},
        {"Right, Right, Left: 10 s on",
         {Seek::Forward, Seek::Forward, Seek::Back},
         3,
         90 * Second,
         {100 * Second, 0}},
        {"three Left near power-on", std::vector<Seek>(3, Seek::Back), 1, 25 * Second, {0, 0}},
        {"five Page Down from scene 1: scene 6, not seen yet",
         std::vector<Seek>(5, Seek::NextScene),
         1,
         0,
         {0, 6}},
        {"two Page Down from scene 1: scene 3, seen",
         std::vector<Seek>(2, Seek::NextScene),
         1,
         20 * Second,
         {80 * Second, 0}},
        {"Page Up past the first scene",
         std::vector<Seek>(4, Seek::PreviousScene),
         3,
         90 * Second,
         {10 * Second, 0}},
        {"Right, then Page Down and Home: dropped",
         {Seek::Forward, Seek::NextScene, Seek::Restart},
         3,
         90 * Second,
         {100 * Second, 0}},
    };
    for (const PressCase& c : cases) {
        SeekRequest seek{c.Presses.front(), c.Now, false};
        for (std::size_t i = 1; i < c.Presses.size(); i++)
            AddSeek(seek, c.Presses[i]);
        EXPECT_EQ(Told(StartAfterSeek(RunInScene(c.Scene), seek)), Told(c.Expected)) << c.What;
    }
}

TEST(RunStart, NoOtherKeySeeks) {
    const struct {
        int Sym;
        unsigned Mod;
    } cases[] = {{SDLK_ESCAPE, 0},        {SDLK_p, 0},   {SDLK_F12, 0},
                 {SDLK_SPACE, 0},         {SDLK_END, 0}, {SDLK_PERIOD, KMOD_LCTRL},
                 {SDLK_PERIOD, KMOD_LALT}};
    for (const auto& c : cases)
        EXPECT_EQ(SeekForKey(WindowKeyFor(c.Sym, c.Mod), 90 * Second, true, 3).To, Seek::None)
            << SDL_GetKeyName(c.Sym) << " with modifiers " << c.Mod;
}

// The retraces at which a run reaches its start, of those given (PC time, scene then).
std::vector<Ticks> ReachedAt(RunProgress& run, const std::vector<std::pair<Ticks, int>>& retraces) {
    std::vector<Ticks> reached;
    for (const auto& [now, scene] : retraces) {
        if (scene != run.Scene)
            RunSceneStarted(run, scene, now);
        if (RunReachesStart(run, now))
            reached.push_back(now);
    }
    return reached;
}

TEST(RunStart, ARunReachesItsStartOnceAtTheFirstRetraceAtOrAfterIt) {
    RunProgress fromPowerOn;
    PlanRun(fromPowerOn, RunStart{});
    EXPECT_TRUE(fromPowerOn.ReachedStart); // shown from the first picture on
    EXPECT_EQ(ReachedAt(fromPowerOn, {{0, 0}, {10, 1}}), std::vector<Ticks>{});

    RunProgress later;
    PlanRun(later, RunStart{100, 0, false});
    EXPECT_FALSE(later.ReachedStart);
    EXPECT_EQ(ReachedAt(later, {{50, 0}, {99, 1}, {103, 1}, {110, 1}}), std::vector<Ticks>{103});
    EXPECT_TRUE(later.ReachedStart);

    // A scene not seen yet: the moment has passed, the scene has not started.
    RunProgress scene;
    PlanRun(scene, RunStart{60, 4, false});
    EXPECT_EQ(ReachedAt(scene, {{70, 3}, {80, 3}, {90, 4}, {95, 4}}), std::vector<Ticks>{90});
    EXPECT_EQ(scene.SceneStarts[4], Ticks{90});
}

TEST(RunStart, TheRunAfterASeekWaitsForItsFirstRetraceAndKeepsTheScenesStarts) {
    RunProgress run = RunInScene(3);
    PlanRunAfterSeek(run, SeekRequest{Seek::Restart, 90 * Second, false});
    EXPECT_FALSE(run.ReachedStart);
    EXPECT_EQ(run.Scene, 0);
    EXPECT_EQ(ReachedAt(run, {{0, 0}, {5, 0}}), std::vector<Ticks>{0});
    // A scene's start is the first one seen.
    RunSceneStarted(run, 2, 70 * Second);
    EXPECT_EQ(run.SceneStarts[2], 50 * Second);

    PlanRunAfterSeek(run, SeekRequest{Seek::PreviousScene, 75 * Second, true});
    EXPECT_EQ(run.Start.At, 10 * Second);
    EXPECT_TRUE(run.Start.Paused);
}

// Whether the PC was paused each time the sound was paused or resumed.
struct OrderDevice : AudioOut {
    std::vector<std::string>& Log;
    explicit OrderDevice(std::vector<std::string>& log) : Log(log) {}
    std::uint64_t FramesPlayed() override { return 0; }
    void Write(const void*, std::uint32_t) override { Log.push_back("write"); }
    void SetPaused(bool paused) override {
        Log.push_back(std::string(paused ? "sound off" : "sound on") +
                      (PcPaused() ? ", PC paused" : ", PC running"));
    }
};

TEST(RunStart, ThePauseStopsTheSoundFirstAndStartsItLast) {
    TestHost machine(TimeMode::Real);
    PcPowerOn(machine);
    std::vector<std::string> log;
    OrderDevice sound(log);
    PauseRun(&sound, true);
    EXPECT_TRUE(PcPaused());
    PauseRun(&sound, false);
    EXPECT_FALSE(PcPaused());
    EXPECT_EQ(log, (std::vector<std::string>{"sound off, PC running", "sound on, PC running"}));
    PauseRun(nullptr, true); // no sound: the PC alone
    EXPECT_TRUE(PcPaused());
    PcSetPaused(false);
}

TEST(RunStart, StartingToShowTurnsTheClockToRealTimeAndTheSoundOnUnlessPaused) {
    for (const bool paused : {false, true}) {
        TestHost machine(TimeMode::Virtual);
        PcPowerOn(machine);
        std::vector<std::string> log;
        CatchUpAudio sound(std::make_unique<OrderDevice>(log), AudioFormat{1000, 1, 16}, true);
        log.clear();
        StartShowing(true, &sound, paused);
        EXPECT_EQ(PcTimeMode(), TimeMode::Real);
        std::vector<std::string> want{"write"}; // the silence ahead of the sound
        if (!paused)
            want.push_back("sound on, PC running");
        EXPECT_EQ(log, want) << (paused ? "shown paused" : "shown running");
    }
    TestHost machine(TimeMode::Virtual);
    PcPowerOn(machine);
    StartShowing(false, nullptr, false); // a run in virtual time stays in it
    EXPECT_EQ(PcTimeMode(), TimeMode::Virtual);
}

} // namespace
