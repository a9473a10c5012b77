// The demo run again in the same process from power-on, as a seek in the window does: each
// run shows, plays and traces exactly what the first run did, whatever ended the run before
// it. The program's and the kit's state must start afresh every time.
#include "common/dsmcard.h"
#include "demo/demo.h"
#include "pc/pc.h"
#include "tests/support/demo_folder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::uint64_t Fnv(std::uint64_t h, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211u;
    return h;
}

// The frame eight bytes at a time: a whole run has some ten thousand retraces.
std::uint64_t FrameHash(const byte* frame) {
    std::uint64_t h = 14695981039346656037u;
    for (std::size_t i = 0; i < 320 * 200; i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, frame + i, 8);
        h = (h ^ w) * 1099511628211u;
    }
    return h;
}

// What a run showed (the display and its colours at every retrace), played and traced.
struct RunLog {
    std::vector<std::uint64_t> Frames;
    std::uint64_t Sound = 14695981039346656037u;
    std::string Trace;
    int Status = -1;
};

// Stops the run at a chosen PC time: a normal end, or the restart that a seek asks for.
struct StoppingHost : TestHost {
    RunLog* Log = nullptr;
    Ticks StopAt = 0;
    bool Restart = false;
    void Retrace() override {
        Log->Frames.push_back(Fnv(FrameHash(MK_FP(0xA000, 0)), PcDac(), 768));
        if (PcNow() >= StopAt && !PcQuitRequested()) {
            if (Restart)
                PcRequestRestart();
            else
                PcRequestQuit();
        }
    }
};

struct NoCredits final : DemoHooks {
    void WriteCredits(const char*) override {}
};

RunLog RunUntil(StoppingHost& host, double seconds, bool restart) {
    RunLog log;
    host.Log = &log;
    host.StopAt = static_cast<Ticks>(seconds * PitHz);
    host.Restart = restart;
    host.Listener = [&log](const AudioFormat& f, const void* frames, std::uint32_t count) {
        log.Sound = Fnv(log.Sound, static_cast<const std::uint8_t*>(frames),
                        std::size_t{count} * BytesPerFrame(f));
    };
    std::FILE* trace = std::tmpfile();
    DemoReload(); // as the demo's front end does before it runs the demo again
    PcPowerOn(host);
    NoCredits hooks;
    DemoSettings settings;
    settings.Trace = trace;
    log.Status = RunDemo(settings, hooks);
    std::rewind(trace);
    char line[128];
    while (std::fgets(line, sizeof line, trace) != nullptr)
        log.Trace += line;
    std::fclose(trace);
    host.Log = nullptr;
    return log;
}

struct Card {
    const char* Name;
    DSMCard Record;
};

// Printed by name: GoogleTest would print the record's bytes, the name's address among them,
// and the test's listed name would change from run to run.
void PrintTo(const Card& card, std::ostream* out) {
    *out << card.Name;
}

class DemoRunsAgain : public testing::TestWithParam<Card> {
  protected:
    DemoFolder Folder;
    void SetUp() override {
        Folder.Enter("demo_again");
        ASSERT_TRUE(WriteSoundCfg(SoundCfgName, GetParam().Record));
    }
    void TearDown() override { Folder.Leave(); }
};

TEST_P(DemoRunsAgain, EveryRunFromPowerOnIsTheFirstOneAgain) {
    StoppingHost host;
    // Through the cube into the sprite scene: every kind of scene has run by 160 s.
    const RunLog first = RunUntil(host, 160, false);
    ASSERT_EQ(first.Status, 0);
    ASSERT_NE(first.Trace.find("scene 5 "), std::string::npos) << first.Trace;
    // Ended by seeks in the middle of a scene, in the cube's pause and in the sprite scene.
    for (const double at : {30.0, 112.5, 157.0}) {
        const RunLog cut = RunUntil(host, at, true);
        EXPECT_EQ(cut.Status, DemoRestarted);
        const RunLog again = RunUntil(host, 160, false);
        EXPECT_EQ(again.Status, 0);
        EXPECT_EQ(again.Trace, first.Trace) << "after a seek at " << at << " s";
        EXPECT_EQ(again.Sound, first.Sound) << "after a seek at " << at << " s";
        ASSERT_EQ(again.Frames.size(), first.Frames.size()) << "after a seek at " << at << " s";
        for (std::size_t i = 0; i < first.Frames.size(); ++i)
            ASSERT_EQ(again.Frames[i], first.Frames[i]) << "retrace " << i << ", after " << at;
    }
    DemoReload();
}

INSTANTIATE_TEST_SUITE_P(
    Cards, DemoRunsAgain,
    testing::Values(Card{"Silent", DSMCard{0, 0, 0x220, 7, 1, 16000}},
                    Card{"SoundBlaster16", DSMCard{4, 0, 0x220, 5, 1, 44100}},
                    Card{"GravisUltrasound", DSMCard{5, 0, 0x240, 5, 1, 44100}}),
    [](const testing::TestParamInfo<Card>& card) { return std::string(card.param.Name); });

} // namespace
