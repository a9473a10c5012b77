// The setup flow: the main menu and the card questions, and the saving of SOUND.CFG.
#pragma once

#include "common/dsmcard.h"
#include "setuppi/menu.h"

extern TMenu MainMenu;
extern TMenu CardMenu;
extern TMenu PortMenu;
extern TMenu IRQLineMenu;
extern TMenu DMAChanMenu;
extern TMenu MixRateMenu;

enum class SetupOutcome {
    Saved,      // SOUND.CFG holds the new record
    SaveFailed, // SOUND.CFG could not be written; an existing one is as it was
    Aborted,    // Esc in the main menu; nothing written
};

// The record that the menus' current choices make.
DSMCard BuildSoundCard();

// One run of the program on the PC: puts every menu back at its default, asks, saves to
// SOUND.CFG in the current directory when asked to, and leaves the screen in a fresh text
// mode. The message is for the caller to print once the screen is given back.
SetupOutcome RunSetup();

// "Setuppi Savetetu.\n", "Vittu On Paska Kovalevy Sulla\n" or "teit Abortitn.\n".
const char* SetupMessage(SetupOutcome Outcome);
