// Every failure a run of the demo ends on reaches the caller through its one failure hook,
// after the demo has given back what it started; the demo prints nothing of its own.
#include "common/dsmcard.h"
#include "demo/demo.h"
#include "pc/pc.h"
#include "tests/support/demo_folder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FailureLog final : DemoHooks {
    std::vector<DemoFailureKind> Kinds;
    std::vector<std::string> Files;
    std::vector<int> Statuses;
    void Failed(const DemoFailure& failure) override {
        Kinds.push_back(failure.Kind);
        Files.push_back(failure.File != nullptr ? failure.File : "");
        Statuses.push_back(failure.Status);
    }
};

// Tells the failure on standard error, for a run that ends the process.
struct FailureLine final : DemoHooks {
    void Failed(const DemoFailure& failure) override {
        std::fprintf(stderr, "failed %d %s\n", static_cast<int>(failure.Kind),
                     failure.File != nullptr ? failure.File : "-");
    }
};

class DemoFailureHook : public testing::Test {
  protected:
    DemoFolder Folder;
    void SetUp() override { Folder.Enter("demo_failure_hook"); }
    void TearDown() override {
        DemoReload();
        Folder.Leave();
    }
};

struct Case {
    const char* Name;
    bool Setup;   // SOUND.CFG holds a Sound Blaster 16
    bool Silent;  // --silent: SOUND.CFG is not read
    bool NoAudio; // the host's sound output does not open
    bool BadSong; // kiksa.tav is not a module
    DemoFailureKind Kind;
    const char* File;
};

TEST_F(DemoFailureHook, EachFailureComesOnceThroughTheHookAndNothingIsPrinted) {
    const Case cases[] = {
        {"no SOUND.CFG", false, false, false, false, DemoFailureKind::NoSetup, ""},
        {"no sound output", true, false, true, false, DemoFailureKind::NoDevice, ""},
        {"song not a module", true, true, false, true, DemoFailureKind::SongNotLoaded, "kiksa.tav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(SoundCfgName);
        if (c.Setup) {
            ASSERT_TRUE(WriteSoundCfg(SoundCfgName, DSMCard{4, 0, 0x220, 5, 1, 44100}));
        }
        if (c.BadSong)
            std::ofstream("kiksa.tav", std::ios::binary) << "RIFF\004\000\000\000WAVE";
        else
            fs::copy_file(fs::path(DATA_DIR) / "kiksa.tav", "kiksa.tav",
                          fs::copy_options::overwrite_existing);
        TestHost host;
        host.NoAudio = c.NoAudio;
        DemoReload();
        PcPowerOn(host);
        FailureLog log;
        DemoSettings settings;
        settings.Silent = c.Silent;
        testing::internal::CaptureStderr();
        const int status = RunDemo(settings, log);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(printed, "");
        ASSERT_EQ(log.Kinds.size(), 1u);
        EXPECT_EQ(log.Kinds[0], c.Kind);
        EXPECT_EQ(log.Files[0], c.File);
        if (c.Kind == DemoFailureKind::SongNotLoaded) {
            EXPECT_NE(log.Statuses[0], 0);
        }
    }
}

TEST_F(DemoFailureHook, AMissingFileComesThroughTheHookBeforeTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::remove("leka.tav");
    EXPECT_EXIT(
        {
            TestHost host;
            PcPowerOn(host);
            FailureLine hooks;
            DemoSettings settings;
            settings.Silent = true;
            RunDemo(settings, hooks);
        },
        testing::ExitedWithCode(1), "failed 2 leka.tav");
}

} // namespace
