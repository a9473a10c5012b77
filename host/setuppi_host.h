// The host for the setup program: a window of its text screen when asked for, otherwise the
// terminal when standard input is one, otherwise keys read as bytes from standard input,
// showing nothing.
#pragma once

#include "pc/host.h"

#include <memory>
#include <string>

// Catches the stop signals first (process/stop_signals.h): each then backs the program
// out of its menus as Esc keys would. Returns nullptr with a one-line reason when the window
// cannot open or the terminal cannot be taken over.
std::unique_ptr<Host> OpenSetuppiHost(bool window, std::string& error);
