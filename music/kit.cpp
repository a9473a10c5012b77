// The kit's start and stop, and the services that pass on to the device it runs.
#include "music/kit.h"

#include "music/device.h"
#include "music/loader.h"
#include "music/voice.h"

#include <algorithm>

// Passes each call to the one device that DSMInit started. Until then, and after DSMDone, sample
// allocation fails with 1 and the other device calls do nothing.
static const DSMDevice* Device = nullptr; // the started device; null while stopped

std::int16_t DSMLoadSetup(DSMCard* Card) {
    return ReadSoundCfg(SoundCfgName, Card);
}

std::int16_t DSMInit(DSMCard* Card) {
    if (Device)
        return 1;
    const DSMDevice& Chosen = DSMDeviceFor(Card->CardID);
    if (Chosen.Init(*Card) != 0)
        return 1;
    // Set only once Init succeeds, so a failed start leaves the kit stopped and DSMInit can be
    // tried again.
    Device = &Chosen;
    return 0;
}

void DSMDone() {
    if (!Device)
        return;
    Device->Done();
    Device = nullptr;
}

void DSMSetupVoices(word NumChannels, word MasterVolume) {
    DSMNumVoices = std::min<int>(NumChannels, DSMMaxVoices);
    if (Device)
        Device->SetupVoices(NumChannels, MasterVolume);
}

void DSMPoll() {
    if (Device)
        Device->Poll();
}

std::int16_t DSMAllocSampleData(DSMInst* Inst) {
    if (!Device)
        return 1;
    // Flags keeps its bits after the conversion, so a second call on the same data would convert
    // it twice.
    DSMConvertSample(Inst->Flags, Inst->Address, Inst->Length);
    return Device->AllocSampleData(Inst);
}

std::int16_t DSMTypeOfRAM() {
    return Device ? Device->TypeOfRAM : 0;
}

void DSMFreeSampleData(DSMInst* Inst) {
    if (Device)
        Device->FreeSampleData(Inst);
}
