// What the player shows on a terminal, on standard error: a header as each song starts, the
// status line, the keys. No line is wider than the terminal: the header and the keys wrap at
// words, the status line is cut to fit.
#pragma once

#include "tools/dsmplay/play.h"

#include <string>
#include <vector>

// The header's first line, unwrapped: the file, its place in the list, title, channels and
// length.
std::string HeaderText(const Tune& t, const std::string& length);

// The header: HeaderText, then card (the card and its rate) and where to find the keys.
void ShowHeader(const Tune& t, const std::string& length, const std::string& card);

// The status line for a terminal of width columns: the module's name when there is room, then
// the most useful part first: the song's position, time ms of total, the volume percent, a
// pause, and the channels muted.
std::string StatusText(const std::string& name, double ms, const std::string& total, int percent,
                       bool paused, const std::string& muted, int width);

// The status line, drawn over itself.
void ShowStatus(const std::string& line);

// The player's keys, above the status line.
void ShowKeys();

// The terminal's width on standard error (80 when it has none).
int TerminalWidth();

// Text broken into lines of at most width characters, at spaces; a word longer than a line
// is cut.
std::vector<std::string> WrapWords(const std::string& text, int width);
