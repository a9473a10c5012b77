// The PC's memory: one static block of 1 MiB. Addresses wrap at 1 MiB as on an 8086; 64 KiB
// more lie beyond the end so that a pointer to any segment:offset can reach a whole segment
// without leaving the block. Power-on clears it all and puts the 8x8 font ROM at F000:FA6E.
//
// Most runs touch little of the block, so clearing it must not touch it all: static storage
// starts out zero, and on Linux a later power-on hands the pages back to the system, which
// gives zero pages again only where they are used.
#include "pc/devices.h"
#include "pc/font.h"

#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::uint32_t PageBytes = 4096;
constexpr std::uint32_t MemorySize = 0x100000 + 0x10000;
static_assert(MemorySize % PageBytes == 0);
alignas(PageBytes) byte Memory[MemorySize];
bool Used = false; // written since the program started

void Clear() {
#if defined(__linux__)
    if (madvise(Memory, sizeof Memory, MADV_DONTNEED) == 0)
        return;
#endif
    std::memset(Memory, 0, sizeof Memory);
}

} // namespace

void MemoryReset() {
    if (Used)
        Clear();
    Used = true;
    std::memcpy(MK_FP(0xF000, 0xFA6E), BiosFont, sizeof BiosFont);
}

byte* MK_FP(word seg, word off) {
    std::uint32_t linear = ((static_cast<std::uint32_t>(seg) << 4) + off) & 0xFFFFF;
    return Memory + linear;
}
