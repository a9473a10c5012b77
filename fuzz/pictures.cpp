// Feeds arbitrary bytes to the picture, sprite and palette readers, from memory.
#include "demo/pictures.h"
#include "tests/support/test_host.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestHost host;
    static const bool powered = (PcPowerOn(host), true);
    (void)powered;
    LoadPcxFrom(data, size);
    byte bob[BobBytes];
    LoadBOBFrom(bob, data, size);
    GetPaletteFrom(data, size);
    return 0;
}
