// What the player shows on a terminal, on standard error: a header as each song starts, the
// status line, the keys. Every line is cut to the terminal's width so that it never wraps.
#pragma once

#include "tools/dsmplay/play.h"

#include <string>

// Two lines: the file, its place in the list, title, channels and length; then card (the
// card and its rate) and where to find the keys.
void ShowHeader(const Tune& t, const std::string& length, const std::string& card);

// The status line, drawn over itself: the module's name when there is room, then the most
// useful part first: the song's position, time ms of total, the volume percent, a pause.
void ShowStatus(const std::string& name, double ms, const std::string& total, int percent,
                bool paused);

// The player's keys, above the status line.
void ShowKeys();
