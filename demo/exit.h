// Ending the demo from anywhere: a reader that cannot open its file ends the program, and
// whatever was started (music, timer service, sound card, window) is given back first.
#pragma once

// The routine that gives everything back; run once by DemoExit.
void DemoSetExitHandler(void (*handler)());

// Flushes standard output, runs the exit handler once, and ends the program with status.
[[noreturn]] void DemoExit(int status);
