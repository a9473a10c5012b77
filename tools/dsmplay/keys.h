// A player's keys from a terminal: read raw and without echo while the terminal is held, the
// terminal's own settings given back by KeysRelease. Ctrl+Z gives the terminal back before the
// program stops; after fg the raw mode is taken again.
#pragma once

enum class Key {
    None,
    Pause,
    Previous,     // order position
    Next,         // order position
    Back,         // 10 seconds
    On,           // 10 seconds
    PreviousFile, // module in the list
    NextFile,     // module in the list
    Louder,
    Softer,
    Help,
    Quit,
    // 1 to 9 and 0 in this order: channels 1 to 10 (11 to 16 on the second page)
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Digit0,
    ChannelPage, // Tab: the digits' other page of channels
    Solo,        // s: the next digit solos its channel
    UnmuteAll,   // !
    PatternView, // v
    Meters,      // m
    SongInfo,    // i
    ViewLeft,    // <: the view's channels one to the left
    ViewRight,   // >
    ScrollUp,    // Page Up: the song info a page up
    ScrollDown,  // Page Down
};

// Takes the terminal on standard input when there is one, or else, with controlling, the
// process's controlling terminal while the process is in its foreground (for a module read
// from standard input). False without a terminal: then no key is ever read.
bool KeysHold(bool controlling);
void KeysRelease();
// Hook is called when Ctrl+Z is about to stop the program, before the terminal is given back
// (to leave a full-screen view); null for none.
void KeysBeforeStop(void (*Hook)());
// The next key typed, or Key::None when nothing is waiting. Never blocks.
Key KeysRead();
