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
    Quit
};

// Takes the terminal on standard input when there is one, or else, with controlling, the
// process's controlling terminal while the process is in its foreground (for a module read
// from standard input). False without a terminal: then no key is ever read.
bool KeysHold(bool controlling);
void KeysRelease();
// The next key typed, or Key::None when nothing is waiting. Never blocks.
Key KeysRead();
