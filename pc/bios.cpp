// BIOS services outside video: the timer handler of vector 8 and the keyboard read.
// The handler counts each tick in the 32-bit counter at 0040:006C (wrapping after a day of
// 0x1800B0 ticks and setting the midnight flag at 0040:0070), raises the user timer tick 0x1C
// and ends the interrupt. The keyboard read takes keys from the host and lets time pass while
// none is waiting; once the program is asked to end it reads Esc, so that no program waits
// for a key forever.
#include "pc/devices.h"
#include "pc/host.h"

#include <cstring>

namespace {

constexpr std::uint32_t TicksPerDay = 0x1800B0;
constexpr word EscKey = 0x011B;

} // namespace

std::uint32_t BiosTickCount() {
    const byte* p = MK_FP(0x0040, 0x006C);
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
           static_cast<std::uint32_t>(p[3]) << 24;
}

void BiosClockHandler() {
    std::uint32_t ticks = BiosTickCount() + 1;
    if (ticks >= TicksPerDay) {
        ticks = 0;
        *MK_FP(0x0040, 0x0070) = 1;
    }
    const byte bytes[4] = {static_cast<byte>(ticks), static_cast<byte>(ticks >> 8),
                           static_cast<byte>(ticks >> 16), static_cast<byte>(ticks >> 24)};
    std::memcpy(MK_FP(0x0040, 0x006C), bytes, sizeof bytes);
    getvect(0x1C)();
    outp(0x20, 0x20);
}

word BiosReadKey() {
    word key = 0;
    while (!PcHost().PollKey(key)) {
        if (PcQuitRequested())
            return EscKey;
        PcIdle();
    }
    return key;
}
