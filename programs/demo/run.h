// A run of the demo as its command line asks: the front end opened (a window, headless, a
// recorder), the demo run on the PC it shows, again after every seek in the window, and the
// front end closed.
#pragma once

#include "host/demo_options.h"

// Runs the demo as the options ask and returns the program's exit status: the demo's, or 1
// when the front end could not open or a recording or screenshot failed. From the moment the
// front end opens, INT, TERM, HUP and QUIT interrupt the run on the PC instead of ending the
// process.
int RunDemoShown(const DemoOptions& options);
