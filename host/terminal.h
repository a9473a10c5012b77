// The text screen in a real terminal (ncursesw), in real time: the 80 x 25 cells with their
// 16 colours at every retrace, the terminal's keys as BIOS key codes.
#pragma once

#include "pc/host.h"

#include <memory>
#include <string>

// Takes over the terminal on standard input (and standard output, or /dev/tty when standard
// output goes elsewhere). Returns nullptr with a one-line reason when that cannot be done,
// for instance when the terminal is smaller than 80 x 25; the terminal is then untouched.
// Destroying the host gives the terminal back as it was. It catches the stop signals
// (host/stop_signals.h); once one came every key is Esc, so the program backs out of its
// menus and the caller can end with the signal's status.
std::unique_ptr<Host> OpenTerminalHost(std::string& error);
