// The demo's command line: parses the options and runs the demo as they ask.

#include "host/demo_options.h"
#include "host/window_settings.h"
#include "programs/demo/run.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    DemoOptions options;
    std::string error;
    if (!ParseDemoOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "demo: %s\n(demo --help lists the options)\n", error.c_str());
        return 2;
    }
    // With a settings file, its settings come first and the command line's on top.
    if (!options.Settings.empty() && !options.Help) {
        WindowSettings kept;
        std::string report;
        ReadWindowSettings(options.Settings, kept, report);
        if (!report.empty())
            std::fprintf(stderr, "demo: %s\n", report.c_str());
        options = DemoOptions();
        options.Mode = kept.Mode;
        options.Scale = kept.Scale;
        options.Aspect = kept.Aspect;
        options.Fullscreen = kept.Fullscreen;
        ParseDemoOptions(argc, argv, options, error);
    }
    if (options.Help) {
        std::fputs(DemoUsage, stdout);
        return 0;
    }
    return RunDemoShown(options);
}
