// The text screen in a real terminal (ncursesw), in real time: the 80 x 25 cells with their
// 16 colours at every retrace, the terminal's keys as BIOS key codes.
#pragma once

#include "pc/host.h"

#include <memory>
#include <string>

// Takes over the terminal on standard input (and standard output, or /dev/tty when standard
// output goes elsewhere). spareRow is a row of the text screen that holds nothing a person
// needs: a terminal of 24 rows shows the screen without it (-1: there is none, 25 rows are
// needed). Returns nullptr with a one-line reason when the terminal cannot be taken over:
// smaller than that, or unable to move the cursor; the terminal is then untouched. A
// terminal made too small later shows one line saying so, and ignores keys, until it is
// large enough again.
// Destroying the host gives the terminal back as it was. It catches the stop signals
// (process/stop_signals.h); once one came every key is Esc, so the program backs out of
// its menus and the caller can end with the signal's status.
std::unique_ptr<Host> OpenTerminalHost(int spareRow, std::string& error);
