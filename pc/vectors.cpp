// The interrupt vector table: 256 handlers, read and written through the DOS services.
// At power-on vector 8 (timer line 0) holds the BIOS clock handler; the other vectors of
// hardware lines (8-15 and 0x70-0x77) end the interrupt, so that an unexpected line never
// locks its controller; every other vector, 0x1C included, returns at once. Setting a null
// handler installs one that returns at once.
#include "pc/devices.h"

#include <array>
#include <utility>

namespace {

std::array<InterruptHandler, 256> Vectors;

void ReturnAtOnce() {}

template <byte Line> void EndUnexpected() {
    if constexpr (Line >= 8)
        outp(0xA0, 0x20);
    outp(0x20, 0x20);
}

template <byte... Lines> void InstallLineDefaults(std::integer_sequence<byte, Lines...>) {
    ((Vectors[Lines < 8 ? 8 + Lines : 0x70 + Lines - 8] = EndUnexpected<Lines>), ...);
}

} // namespace

void VectorsReset() {
    Vectors.fill(ReturnAtOnce);
    InstallLineDefaults(std::make_integer_sequence<byte, 16>{});
    Vectors[8] = BiosClockHandler;
}

InterruptHandler getvect(byte vector) {
    return Vectors[vector];
}

void setvect(byte vector, InterruptHandler handler) {
    Vectors[vector] = handler ? handler : ReturnAtOnce;
}
