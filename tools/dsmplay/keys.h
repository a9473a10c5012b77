// A player's keys from a terminal: read raw and without echo while the terminal is held, the
// terminal's own settings given back by KeysRelease. Ctrl+Z gives the terminal back before the
// program stops; after fg the raw mode is taken again.
#pragma once

enum class Key { None, Pause, Previous, Next, Louder, Softer, Quit };

// Takes the terminal on standard input when there is one. False off a terminal: then no key
// is ever read.
bool KeysHold();
void KeysRelease();
// The next key typed, or Key::None when nothing is waiting. Never blocks.
Key KeysRead();
