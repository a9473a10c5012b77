// The demo's command line: parses the options, opens the front end they ask for (a window,
// headless, a recorder) and runs the demo on the PC it shows.

#include "demo/demo.h"
#include "host/demo_front_end.h"
#include "host/demo_options.h"
#include "host/print_cp437.h"
#include "pc/pc.h"

#include <cstdio>
#include <string>

namespace {

FrontEnd front;

void FileMissing(const char* file) {
    CloseFrontEnd(front);
    SayFileMissing(file);
}

void SceneStarted(int scene) {
    FrontEndScene(front, scene);
}

void SoundFailed(DemoSoundFailure failure) {
    SaySoundFailed(front, failure == DemoSoundFailure::NoSetup);
}

} // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    std::string error;
    if (!ParseDemoOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "demo: %s\n(demo --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(DemoUsage, stdout);
        return 0;
    }

    // The PC is on while the window opens: its first retrace is then due at once, and the
    // title picture goes on screen at the demo's first wait instead of up to a frame later.
    PlanFrontEnd(front, options);
    PcPowerOn(front);
    if (!OpenFrontEnd(front, options))
        return 1;
    DemoHooks hooks;
    hooks.Trace = options.Trace ? stderr : nullptr;
    hooks.SceneStarted = SceneStarted;
    hooks.WriteCredits = PrintCp437;
    hooks.FileMissing = FileMissing;
    hooks.SoundFailed = SoundFailed;
    hooks.Silent = options.Silent;
    int status = RunDemo(hooks);
    // A seek runs the demo again from power-on, loaded afresh.
    while (RestartForSeek(front)) {
        DemoReload();
        status = RunDemo(hooks);
    }
    CloseFrontEnd(front);
    if (front.Failed) // a recording or screenshot that failed, however the run ended
        status = 1;
    return status;
}
