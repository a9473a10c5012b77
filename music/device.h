// A sound device of the kit: the same few calls for each, in a table keyed by CardID.
#pragma once

#include "common/dsmcard.h"
#include "music/dsm.h"

struct DSMDevice {
    const char* Name;
    std::int16_t (*Init)(const DSMCard& Card); // 0 when the card answers
    void (*Done)();
    std::int16_t TypeOfRAM;                         // 1 main memory, 2 own memory or none
    std::int16_t (*AllocSampleData)(DSMInst* Inst); // data already converted; 0 on success
    void (*FreeSampleData)(DSMInst* Inst);
    void (*SetupVoices)(word NumChannels, word MasterVolume);
    void (*Poll)(); // DSMPoll, 70 times a second from the timer service
};

// The device that a CardID selects (6-255 select the silent device).
const DSMDevice& DSMDeviceFor(byte CardID);

// The devices, each in its own file.
extern const DSMDevice NULLAudioDevice;
extern const DSMDevice SBAudioDevice;
extern const DSMDevice GUSAudioDevice;
