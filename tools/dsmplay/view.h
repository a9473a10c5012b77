// The player's full-screen views on a terminal, drawn on standard error's alternate screen:
// the pattern playing, scrolling past a fixed line for the row playing, as a tracker shows
// it; a meter per channel and one of the output; the song's info. They read the player's own
// state (the pattern and row in DSMMusicInfo) and the module it plays, and each draw writes
// only the lines that changed. With no view on, the normal screen and its status line are
// back as they were.
#pragma once

#include "music/dsm.h"
#include "tools/dsmplay/pattern_rows.h"

#include <cstdint>
#include <string>
#include <vector>

struct ViewScreen {
    bool Pattern = false, Meters = false, Info = false;
    int First = 0;      // the first channel the pattern view shows
    int Scroll = 0;     // the first line of the song info shown
    bool Shown = false; // the alternate screen is up
    int Width = 0, Height = 0;
    std::vector<std::string> Drawn; // the lines on the screen
    int RowsTop = 0, RowsCount = 0; // where the pattern's rows stand among them, if shown
    int GridNumber = -1;            // the pattern read into Grid
    PatternGrid Grid{};
    std::vector<std::string> Rows; // Grid's rows as shown: from channel RowsFirst, RowsShown
    int RowsFirst = -1, RowsShown = -1;
};

// What a draw shows beside the player's state.
struct ViewFrame {
    const DSM* Module = nullptr;
    std::string Header;        // the song: file, title, channels, length
    std::string Status;        // the status line, at the bottom
    std::uint16_t Muted = 0;   // bit k: channel k + 1
    double* OutPeak = nullptr; // the output's peaks, left and right, 0 to 1; set to 0 once read
};

bool ViewOn(const ViewScreen& v);
// Draws the views; enters the alternate screen when one is on and was not shown, and leaves
// it when none is on any more. Returns whether the views are up.
bool ViewDraw(ViewScreen& v, const ViewFrame& f);
// Back to the normal screen, as play ends or before the program is stopped; the next draw
// brings the views back whole.
void ViewLeave(ViewScreen& v);
// The lines the views show on a terminal of width x height; for the tests and for ViewDraw.
std::vector<std::string> ViewLines(ViewScreen& v, const ViewFrame& f, int width, int height);
