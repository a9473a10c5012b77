// The demo's command line: options for people, none of which changes what is drawn.
#pragma once

#include "host/window_scaling.h"

#include <string>
#include <vector>

struct Screenshot {
    double Seconds;   // PC time after start
    std::string Path; // PNG file
};

struct DemoOptions {
    bool Help = false;
    bool Version = false;
    bool Headless = false;
    bool Silent = false; // the silent device, whatever SOUND.CFG names
    bool Trace = false;
    bool Fullscreen = false;
    int Scale = 3;
    Scaling Mode = Scaling::Sharp;
    bool Aspect = true;
    std::string Settings;  // the window's settings file: read first, written at the end
    double Start = 0;      // the PC time from which the run is shown and heard
    double Seconds = 0;    // the run's length in PC time from Start; 0 for the whole song
    std::string Record;    // .mkv or .mp4; empty for none
    bool Progress = false; // the recording's progress on standard error, terminal or not
    std::vector<Screenshot> Screenshots; // in time order
};

extern const char DemoUsage[];

// Parses argv. False with a one-line message in error on a bad command line.
bool ParseDemoOptions(int argc, const char* const* argv, DemoOptions& options, std::string& error);
