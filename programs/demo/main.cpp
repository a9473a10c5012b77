// The demo's command line: parses the options and runs the demo as they ask.

#include "host/demo_options.h"
#include "host/portable/command_names.h"
#include "host/window_desktop.h"
#include "host/window_settings.h"
#include "process/standard_streams.h"
#include "programs/demo/run.h"
#include "tav_icon.h"

#include <cstdio>
#include <string>

namespace {

int Run(int argc, char** argv) {
    DemoOptions options;
    std::string error;
    if (!ParseDemoOptions(argc, argv, options, error)) {
        const std::string name = DemoCommand();
        std::fprintf(stderr, "%s: %s\n(%s --help lists the options)\n", name.c_str(), error.c_str(),
                     name.c_str());
        // StandardStreamsStatus passes 2 through even when this message could not be written.
        return 2;
    }
    if (options.Version) {
        std::printf("%s %s\n", DemoCommand().c_str(), TAV_VERSION);
        return 0;
    }
    // With a settings file, its settings come first and the command line's on top.
    if (!options.Settings.empty() && !options.Help) {
        WindowSettings kept;
        std::string report;
        ReadWindowSettings(options.Settings, kept, report);
        if (!report.empty())
            std::fprintf(stderr, "%s: %s\n", DemoCommand().c_str(), report.c_str());
        // The first parse was needed to find the settings file. Starting over from the defaults
        // and parsing again on top of the kept values lets an option that is given win, while one
        // that is not given leaves the file's value.
        options = DemoOptions();
        options.Mode = kept.Mode;
        options.Scale = kept.Scale;
        options.Aspect = kept.Aspect;
        options.Fullscreen = kept.Fullscreen;
        // These arguments already parsed without error, so the result is not checked again.
        ParseDemoOptions(argc, argv, options, error);
    }
    if (options.Help) {
        std::fputs(DemoUsage, stdout);
        return 0;
    }
    UseWindowIcon(TavIconRgb, TavIconSize);
    return RunDemoShown(options);
}

} // namespace

int main(int argc, char** argv) {
    WatchStandardStreams();
    // Run finishes before the streams are flushed, so help text lost on a full disk turns its 0
    // into 1.
    return StandardStreamsStatus("demo", Run(argc, argv));
}
