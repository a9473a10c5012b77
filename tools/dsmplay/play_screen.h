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

// The status line for a terminal of width columns: the module's Name when there is room, then
// the most useful part first: the song's position, time Ms of Total, the volume Percent, a
// pause, and Extra (the channels muted).
std::string StatusText(const std::string& Name, double Ms, const std::string& Total, int Percent,
                       bool Paused, const std::string& Extra, int Width);

// The status line, drawn over itself.
void ShowStatus(const std::string& Line);

// The player's keys, above the status line.
void ShowKeys();

// The terminal's width on standard error (80 when it has none).
int TerminalWidth();

// Text broken into lines of at most width characters, at spaces; a word longer than a line
// is cut.
std::vector<std::string> WrapWords(const std::string& text, int width);
