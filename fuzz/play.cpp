// Loads a module from the fuzz input with the Sound Blaster Pro started (so that sample data
// stays in main memory) and plays its first player ticks, mixing a few frames of the voices
// after every tick, by turns through the Sound Blaster's and the Gravis Ultrasound's mixer, at
// a low rate, so that the voices move through their samples quickly. The frames are enough for
// every grouping of the mixer's loops: one group of 32, one of 8 and a few left over. Nothing may
// read outside a sample or a pattern, whatever the file holds. The card itself is never polled: the
// ticks and frames played per input are fixed.
#include "music/kit.h"
#include "music/loader.h"
#include "music/mixer.h"
#include "music/voice.h"
#include "tests/support/test_host.h"

#include <cstdio>

namespace {

constexpr int PlayerTicks = 128;
constexpr std::uint32_t Frames = 45;
constexpr std::uint32_t Rate = 4000;

// The PC and the card, started at the first input for all of them.
TestHost Machine;
bool Tried = false;
bool Started = false;

bool StartCard() {
    if (!Tried) {
        Tried = true;
        PcPowerOn(Machine);
        DSMCard card{};
        card.CardID = 3;
        card.MixRate = Rate;
        Started = DSMInit(&card) == 0;
    }
    return Started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!StartCard() || size == 0)
        return 0;
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    DSM* module = f != nullptr ? DSMLoadFrom(f, 0) : nullptr;
    if (f != nullptr)
        std::fclose(f);
    if (module == nullptr)
        return 0;
    DSMSetupVoices(module->Song.NumChannels, module->Song.MasterVolume);
    if (DSMPlayMusic(module) == 0) {
        byte sb[Frames * 2];
        std::int16_t gus[Frames * 2];
        for (int tick = 0; tick < PlayerTicks && DSMMusicPlaying(); ++tick) {
            DSMPlayerTick();
            if (tick % 2 == 0)
                MixSB(DSMVoices, DSMNumVoices, Rate, true, module->Song.MasterVolume, sb, Frames);
            else
                MixGUS(DSMVoices, DSMNumVoices, Rate, gus, Frames);
        }
        DSMStopMusic();
    }
    DSMFree(module);
    return 0;
}
