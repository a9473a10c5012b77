// The module loader on any bytes: the first four bytes pick the offset of the module in the
// rest, which is the file. The kit runs the silent device so that sample data is accepted.
#include "music/loader.h"
#include "music/kit.h"
#include "tests/support/test_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TestHost Machine;
    static const bool Started = [] {
        PcPowerOn(Machine);
        DSMCard Card{};
        return DSMInit(&Card) == 0;
    }();
    if (!Started || Size < 5)
        return 0;
    const std::uint32_t Pick = static_cast<std::uint32_t>(Data[0] | Data[1] << 8 | Data[2] << 16) |
                               static_cast<std::uint32_t>(Data[3]) << 24;
    const std::size_t FileSize = Size - 4;
    // Mostly 0, otherwise anywhere in the file or a little past its end.
    const std::uint32_t FileOffset =
        Pick & 1 ? (Pick >> 1) % static_cast<std::uint32_t>(FileSize + 16) : 0;
    std::FILE* Handle = fmemopen(const_cast<std::uint8_t*>(Data + 4), FileSize, "rb");
    if (!Handle)
        return 0;
    DSMFree(DSMLoadFrom(Handle, FileOffset));
    std::fclose(Handle);
    return 0;
}
