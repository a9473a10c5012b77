// The devices by CardID.
#include "music/device.h"

// CardID 0 also gets the silent device, so every value yields a usable table.
const DSMDevice& DSMDeviceFor(byte CardID) {
    switch (CardID) {
    case 1:
    case 2:
    case 3:
    case 4:
        return SBAudioDevice;
    case 5:
        return GUSAudioDevice;
    default:
        return NULLAudioDevice;
    }
}
