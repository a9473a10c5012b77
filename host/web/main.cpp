// The programs in a browser page. The page makes a fresh instance of the module for every run,
// as DOS loaded a program afresh, with the current folder holding SOUND.CFG (kept in the
// browser's storage) and, for the demo, its data; then it calls WebRun.
#include "common/dsmcard.h"
#include "demo/demo.h"
#include "host/portable/terminal_cp437.h"
#include "host/web/page.h"
#include "host/web/web_host.h"
#include "music/status_text.h"
#include "pc/pc.h"
#include "setuppi/setup.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

std::unique_ptr<WebHost> TheHost;

// The scenes go to the page's host, which shows the run from a scene on; the song's load
// failure is told on the page's console.
class PageHooks final : public DemoHooks {
  public:
    void SceneStarted(int scene) override { RunSceneStarted(TheHost->Run, scene, PcNow()); }

    void Failed(const DemoFailure& failure) override {
        if (failure.Kind == DemoFailureKind::SongNotLoaded)
            std::fprintf(stderr, "demo: %s: %s (status %d)\n", failure.File,
                         DSMStatusText(failure.Status), failure.Status);
    }
};

// The scene trace goes to the page's console. A visitor who never ran the setup program gets
// its defaults, as its menus stand before any key: the record is not kept.
int RunDemoInPage() {
    if (access(SoundCfgName, F_OK) != 0 && !WriteSoundCfg(SoundCfgName, BuildSoundCard()))
        std::fprintf(stderr, "demo: cannot write the default %s\n", SoundCfgName);
    PageHooks hooks;
    DemoSettings settings;
    settings.Trace = stderr;
    return RunDemo(settings, hooks);
}

int RunSetupInPage() {
    const SetupOutcome outcome = RunSetup();
    std::fputs(SetupMessage(outcome), stdout);
    std::fflush(stdout);
    return outcome == SetupOutcome::SaveFailed ? 1 : 0; // as the native program ends
}

} // namespace

// Runs one program to its end and returns its exit status. virtualTime runs it on the
// virtual clock, as fast as the machine allows and silent; the picture still shows. The demo
// is shown from startMs of the PC's time on, and not before scene startScene has started
// (0 for any): up to there it runs unseen and unheard in virtual time. A run that the page
// ended for a seek leaves the picture as it was, for the next run to replace.
extern "C" EMSCRIPTEN_KEEPALIVE int WebRun(int program, int virtualTime, double startMs,
                                           int startScene) {
    TheHost = std::make_unique<WebHost>(virtualTime != 0 ? TimeMode::Virtual : TimeMode::Real);
    const auto which = static_cast<PageProgram>(program);
    RunStart start;
    if (which == PageProgram::Demo) {
        start.At = static_cast<Ticks>(std::ceil(std::max(startMs, 0.0) * PitHz / 1000));
        start.Scene = startScene;
    }
    PlanRun(TheHost->Run, start);
    PcPowerOn(*TheHost);
    int status = 2;
    if (which == PageProgram::Demo)
        status = RunDemoInPage();
    else if (which == PageProgram::Setup)
        status = RunSetupInPage();
    if (!PcRestartRequested())
        WebPresent(*TheHost, true); // what the program left on the screen
    return status;
}

// One byte of the program's standard output, as the page's output device receives it.
extern "C" EMSCRIPTEN_KEEPALIVE void WebConsoleByte(int c) {
    if (TheHost) {
        const byte b = static_cast<byte>(c);
        WebConsoleWrite(*TheHost, &b, 1);
    }
}

// The character a byte of code page 437 shows, as a Unicode code point.
extern "C" EMSCRIPTEN_KEEPALIVE int WebCp437ToUnicode(int c) {
    return static_cast<int>(Cp437ToUnicode(static_cast<byte>(c)));
}
