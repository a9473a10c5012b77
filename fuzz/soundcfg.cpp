// SOUND.CFG from any bytes, read from memory, and the record it holds handed to the kit's
// start as the demo does: whatever card, port, lines and rate it names, the kit starts or
// refuses, runs its card for a few polls and stops.
#include "common/dsmcard.h"
#include "music/kit.h"
#include "tests/support/test_host.h"

#include <cstdint>
#include <cstdio>

namespace {

TestHost Machine;
bool PoweredOn = false; // at the first input, for all of them

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!PoweredOn) {
        PcPowerOn(Machine);
        PoweredOn = true;
    }
    if (size == 0)
        return 0;
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (f == nullptr)
        return 0;
    DSMCard card{};
    const std::int16_t read = ReadSoundCfgFrom(f, &card);
    std::fclose(f);
    if (read != 0 || DSMInit(&card) != 0)
        return 0;
    DSMSetupVoices(8, 64);
    const Ticks start = PcNow();
    for (int poll = 1; poll <= 2; ++poll) {
        PcIdleUntil(start + Ticks{PitHz} * poll / 70);
        DSMPoll();
    }
    DSMDone();
    return 0;
}
