// The song's tracker-style text: header, instruments, patterns and order list, read into plain
// records. docs/song-format.md describes the text for a person who edits it.
#pragma once

#include "pc/types.h"
#include "tools/mkassets/synth.h"

#include <string>
#include <vector>

inline constexpr int SongRows = 64;
inline constexpr byte SongNoVolume = 0xFF;

// One channel's event in one row; all zero (and Volume SongNoVolume) is an empty cell.
struct SongCell {
    byte Note = 0;              // 0 none, 1-96 (49 is C-4)
    byte Inst = 0;              // 0 none, else instrument number
    byte Volume = SongNoVolume; // 0-64, or SongNoVolume
    byte Command = 0;           // effect command 0x0-0xF; with Param 0 and Command 0 no effect
    byte Param = 0;
};

struct SongInstrument {
    int Line = 0; // where it was defined, for messages
    std::string Name;
    std::string Recipe;
    SynthParams Params;
    byte Volume = 64;
    bool Signed = true; // stored signed (else unsigned)
    bool Delta = false; // stored delta-coded
};

// Cells[row * channels + channel].
struct SongPattern {
    bool Defined = false;
    std::vector<SongCell> Cells;
};

struct SongText {
    std::string Title;
    int Channels = 0;
    int Speed = 6;
    int BPM = 125;
    int MasterVolume = 48;
    std::vector<byte> Balance; // one per channel, 0x00 left .. 0x40 centre .. 0x80 right
    std::vector<SongInstrument> Instruments; // entry k-1 is instrument k
    std::vector<SongPattern> Patterns;       // entry k is pattern k
    std::vector<byte> Orders;
};

// Parses the whole text. On failure error reads "line N: what is wrong".
bool ParseSongText(const std::string& text, SongText& song, std::string& error);

// Note text as in the file, "C-4", "D#5", to 1-96; 0 for anything else.
int ParseNote(const std::string& text);
