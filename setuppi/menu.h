// A menu: a framed, centred list of up to eight items with one highlighted bar.
#pragma once

#include "pc/types.h"

#include <cstdint>

struct TMenu {
    const char* Title;
    std::int16_t Option;  // the highlighted item; after Enter, the chosen one
    const char* Items[8]; // ends at the first null pointer, or after the eighth
};

// Draws the whole menu as it stands.
void DrawMenu(const TMenu& Menu);

// Moves the bar with Up and Down until Enter (returns 0, Option is the choice) or Esc
// (returns 1, Option is back at its value on entry).
std::int16_t DoMenu(TMenu& Menu);
