// The demo's whole show: start-up, the six scenes timed by the music, shutdown, credits.
#pragma once

#include <cstdio>

struct DemoTrace {
    std::FILE* Out; // where scene lines go; null for none
};

// Runs the demo on the powered-on PC from the current directory's files. Returns the exit
// status: 0 after a complete run (or a run ended early by a quit request), 1 when the sound
// cannot be started or the module cannot be loaded. A missing picture ends the program from
// within its reader (DemoExit).
int RunDemo(const DemoTrace& Trace);
