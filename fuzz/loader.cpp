// The module loader on any bytes: the first four bytes pick the offset of the module in the
// rest, which is the file. The kit runs the silent device so that sample data is accepted.
#include "music/loader.h"
#include "music/kit.h"
#include "tests/support/test_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// The PC and the kit, started at the first input for all of them.
TestHost Machine;
bool Tried = false;
bool Started = false;

bool StartKit() {
    if (!Tried) {
        Tried = true;
        PcPowerOn(Machine);
        DSMCard card{};
        Started = DSMInit(&card) == 0;
    }
    return Started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!StartKit() || size < 5)
        return 0;
    const std::uint32_t pick = static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16) |
                               static_cast<std::uint32_t>(data[3]) << 24;
    const std::size_t fileSize = size - 4;
    // Mostly 0, otherwise anywhere in the file or a little past its end.
    const std::uint32_t fileOffset =
        pick & 1 ? (pick >> 1) % static_cast<std::uint32_t>(fileSize + 16) : 0;
    std::FILE* handle = fmemopen(const_cast<std::uint8_t*>(data + 4), fileSize, "rb");
    if (!handle)
        return 0;
    DSMFree(DSMLoadFrom(handle, fileOffset));
    std::fclose(handle);
    return 0;
}
