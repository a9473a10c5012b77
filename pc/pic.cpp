// The two cascaded interrupt controllers and the processor's interrupt flag.
// Ports 0x20 (first controller) and 0xA0 (second): 0x20 written there is a non-specific end
// of interrupt (the highest-priority line in service, that is the lowest-numbered, leaves
// service), 0x60 + n a specific one for line n of that controller. Ports 0x21 and 0xA1: the
// mask registers, a set bit blocks its line (all open at power-on).
// Lines 8-15 come in through line 2 of the first controller: delivering one also puts line 2
// in service there, so its handler ends the interrupt at both controllers.
// Each line latches one pending request; a request is delivered through its vector when the
// interrupt flag is set and the line is neither masked nor in service, at a wait point, with
// the flag cleared while its handler runs (and set again after, as the return does).
#include "pc/devices.h"

#include <array>

namespace {

std::uint16_t Pending = 0;   // requests not yet delivered, one bit per line
std::uint16_t InService = 0; // lines whose handler has not ended the interrupt
std::uint16_t Masked = 0;    // mask registers of both controllers
bool InterruptFlag = true;

// Highest priority first: lines 8-15 sit at the place of line 2, the cascade.
constexpr std::array<byte, 16> Priority{0, 1, 2, 8, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6, 7};

std::uint16_t Bit(unsigned line) {
    return static_cast<std::uint16_t>(1u << line);
}

bool Blocked(byte line) {
    std::uint16_t blocking = Bit(line);
    if (line >= 8)
        blocking |= Bit(2);
    return ((InService | Masked) & blocking) != 0;
}

byte VectorOf(byte line) {
    return static_cast<byte>(line < 8 ? 8 + line : 0x70 + line - 8);
}

void EndOfInterrupt(unsigned first, byte command) {
    if (command == 0x20) {
        for (unsigned line = first; line < first + 8; ++line) {
            if (InService & Bit(line)) {
                InService &= static_cast<std::uint16_t>(~Bit(line));
                return;
            }
        }
    } else if ((command & 0xF8) == 0x60) {
        InService &= static_cast<std::uint16_t>(~Bit(first + (command & 7u)));
    }
}

void CommandWrite(word port, byte value) {
    EndOfInterrupt(port == 0x20 ? 0 : 8, value);
}

byte MaskRead(word port) {
    return static_cast<byte>(port == 0x21 ? Masked & 0xFF : Masked >> 8);
}

void MaskWrite(word port, byte value) {
    if (port == 0x21)
        Masked = static_cast<std::uint16_t>((Masked & 0xFF00) | value);
    else
        Masked = static_cast<std::uint16_t>((Masked & 0x00FF) | value << 8);
}

// The highest-priority line that is pending and not blocked, or -1.
int NextLine() {
    for (byte line : Priority) {
        if ((Pending & Bit(line)) && !Blocked(line))
            return line;
    }
    return -1;
}

} // namespace

void PicReset() {
    Pending = 0;
    InService = 0;
    Masked = 0;
    InterruptFlag = true;
    PcRegisterPort(0x20, nullptr, CommandWrite);
    PcRegisterPort(0xA0, nullptr, CommandWrite);
    PcRegisterPort(0x21, MaskRead, MaskWrite);
    PcRegisterPort(0xA1, MaskRead, MaskWrite);
}

void disable() {
    InterruptFlag = false;
}
void enable() {
    InterruptFlag = true;
}
bool PcInterruptsEnabled() {
    return InterruptFlag;
}

void PcRaiseIrq(byte line) {
    if (line < 16)
        Pending |= Bit(line);
}

void PicDeliver() {
    int found = -1;
    while (InterruptFlag && Pending != 0 && (found = NextLine()) >= 0) {
        auto line = static_cast<byte>(found);
        Pending &= static_cast<std::uint16_t>(~Bit(line));
        InService |= Bit(line);
        if (line >= 8)
            InService |= Bit(2);
        InterruptFlag = false;
        getvect(VectorOf(line))();
        InterruptFlag = true;
    }
}
