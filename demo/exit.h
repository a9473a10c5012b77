// Ending the demo from anywhere: a reader that cannot open its file ends the program, and
// whatever was started (music, timer service, sound card, window) is given back first.
#pragma once

// The routine that gives everything back, told which file could not be opened; run once by
// DemoExit.
void DemoSetExitHandler(void (*handler)(const char* file));

// A reader could not open file: flushes standard output, runs the exit handler once, and
// ends the program with status 1.
[[noreturn]] void DemoExit(const char* file);
