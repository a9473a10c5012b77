// The colour text screen in an SDL window, in real time, for a desktop without a terminal:
// the 80 x 25 cells drawn with the text font (host/portable/text_rgb.h) in the 16 colours, in
// the shape of the PC's 4:3 monitor, sharp at any window size (each pixel repeated a whole
// number of times, then smoothed to the size). The keys are those of the terminal host as
// BIOS key codes: the arrows, Enter, Esc, Backspace, F1 to F10 and the characters typed.
// Closing the window makes every key Esc from then on, so a program backs out of its menus.
#pragma once

#include "pc/host.h"

#include <memory>
#include <string>

// Opens the window titled title, under the desktop's name for the program's windows and with
// their icon (host/window_desktop.h). Returns nullptr and the reason in error when it cannot
// (no display).
std::unique_ptr<Host> OpenTextWindowHost(const char* title, std::string& error);

// The key code for an SDL key (sym) pressed in the window, 0 for one that is no key of the
// PC's or comes as typed text instead.
word TextWindowKey(int sym);
