// The sound kit's operations as the programs call them, and the loader's services.
#pragma once

#include "common/dsmcard.h"
#include "music/dsm.h"
#include "music/player.h"

std::int16_t DSMLoadSetup(DSMCard* Card); // reads SOUND.CFG; 0 when 8 bytes were read
std::int16_t DSMInit(DSMCard* Card);      // starts the kit and the card; 0 on success
void DSMSetupVoices(word NumChannels, word MasterVolume);
void DSMPoll();
void DSMDone();

// Loader services of the current device.
std::int16_t DSMAllocSampleData(DSMInst* Inst); // convert in place, hand to the device
std::int16_t DSMTypeOfRAM(); // 1 main memory, 2 the device's own or none, 0 not started
void DSMFreeSampleData(DSMInst* Inst);
