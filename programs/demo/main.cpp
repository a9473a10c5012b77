// The demo's command line: parses the options and runs the demo as they ask.

#include "host/demo_options.h"
#include "process/standard_streams.h"
#include "programs/demo/run.h"

#include <cstdio>
#include <string>

namespace {

int Run(int argc, char** argv) {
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
    return RunDemoShown(options);
}

} // namespace

int main(int argc, char** argv) {
    WatchStandardStreams();
    return StandardStreamsStatus("demo", Run(argc, argv));
}
