// The PC's memory: one static block of 1 MiB. Addresses wrap at 1 MiB as on an 8086; 64 KiB
// more lie beyond the end so that a pointer to any segment:offset can reach a whole segment
// without leaving the block. Power-on clears it all and puts the 8x8 font ROM at F000:FA6E.
#include "pc/devices.h"
#include "pc/font.h"

#include <cstring>

namespace {

constexpr std::uint32_t MemorySize = 0x100000 + 0x10000;
alignas(16) byte Memory[MemorySize];

} // namespace

void MemoryReset() {
    std::memset(Memory, 0, sizeof Memory);
    std::memcpy(MK_FP(0xF000, 0xFA6E), BiosFont, sizeof BiosFont);
}

byte* MK_FP(word seg, word off) {
    std::uint32_t linear = ((static_cast<std::uint32_t>(seg) << 4) + off) & 0xFFFFF;
    return Memory + linear;
}
