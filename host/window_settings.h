// The window's settings that stay from one run to the next: scaling, scale, aspect and full
// screen, kept as key=value lines in a small file (under tav, window.conf in its folder).
#pragma once

#include "host/window_scaling.h"

#include <string>

struct WindowSettings {
    Scaling Mode = Scaling::Sharp;
    int Scale = 3;
    bool Aspect = true;
    bool Fullscreen = false;
};

// "sharp", "nearest", "integer", "crt", and back. ScalingFromName is false for any other name.
const char* ScalingName(Scaling mode);
bool ScalingFromName(const std::string& name, Scaling& mode);

// Reads the settings the file holds into settings; the others keep their values. No file is
// no settings. Lines that are not a known key=value (blank lines and # comments aside) are
// ignored and told in one line, in report; so is a file that cannot be read.
void ReadWindowSettings(const std::string& path, WindowSettings& settings, std::string& report);

// The file's content for settings.
std::string WindowSettingsText(const WindowSettings& settings);

// Writes the file by the replacement rule. False with the reason in error.
bool WriteWindowSettings(const std::string& path, const WindowSettings& settings,
                         std::string& error);
