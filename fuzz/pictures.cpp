// Feeds arbitrary bytes to the picture, sprite and palette readers, from memory.
#include "demo/pictures.h"
#include "tests/support/test_host.h"

#include <cstdint>

namespace {

TestHost Machine;
bool PoweredOn = false; // at the first input, for all of them

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!PoweredOn) {
        PcPowerOn(Machine);
        PoweredOn = true;
    }
    LoadPcxFrom(data, size);
    byte bob[BobBytes];
    LoadBOBFrom(bob, data, size);
    GetPaletteFrom(data, size);
    return 0;
}
