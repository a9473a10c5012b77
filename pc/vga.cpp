// The VGA: the two video modes the programs set through the BIOS, the colour table (DAC) and
// the input status register of a 70 Hz display.
// Mode 0x13 shows the 320x200 frame at A000:0000, mode 3 the 80x25 text cells (character,
// attribute) at B800:0000; setting a mode clears its memory and records it at 0040:0049.
// DAC: port 0x3C8 takes the write index, 0x3C7 the read index; port 0x3C9 moves red, green
// and blue of one entry (6 bits each), the index advancing after every third access.
// Port 0x3DA: bit 3 is set during the vertical retrace, the first 0.5 ms of every frame.
// Reading it is a wait point: when it would return what the previous read returned, time
// first passes to the next edge of the retrace bit. The host hears of every retrace start.
#include "pc/devices.h"
#include "pc/host.h"

#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t FramesPerSecond = 70;
constexpr Ticks RetraceLength = PitHz / 2000; // 0.5 ms
constexpr byte InRetrace = 0x08;

byte Mode = 3;
std::array<byte, 768> Dac;
unsigned WriteIndex = 0, WriteComponent = 0;
unsigned ReadIndex = 0, ReadComponent = 0;
int LastStatus = -1; // what the previous read of 0x3DA returned, none yet
std::uint64_t NextFrame = 1;

// Frame k starts (its retrace begins) at the first pulse at or after k / 70 seconds.
Ticks FrameStart(std::uint64_t k) {
    return (k * PitHz + FramesPerSecond - 1) / FramesPerSecond;
}
std::uint64_t FrameAt(Ticks t) {
    return t * FramesPerSecond / PitHz;
}

bool Retracing(Ticks t) {
    return t - FrameStart(FrameAt(t)) < RetraceLength;
}

Ticks NextEdge(Ticks t) {
    std::uint64_t k = FrameAt(t);
    return Retracing(t) ? FrameStart(k) + RetraceLength : FrameStart(k + 1);
}

void RetraceStarts(void*) {
    ++NextFrame;
    PcSchedule(FrameStart(NextFrame), RetraceStarts, nullptr);
    PcHost().Retrace();
}

byte StatusRead(word) {
    byte value = Retracing(PcNow()) ? InRetrace : 0;
    if (value == LastStatus) {
        PcIdleUntil(NextEdge(PcNow()));
        value = Retracing(PcNow()) ? InRetrace : 0;
    }
    LastStatus = value;
    return value;
}

void DacIndexWrite(word port, byte value) {
    if (port == 0x3C8) {
        WriteIndex = value;
        WriteComponent = 0;
    } else {
        ReadIndex = value;
        ReadComponent = 0;
    }
}

void DacDataWrite(word, byte value) {
    Dac[WriteIndex * 3 + WriteComponent] = value & 0x3F;
    if (++WriteComponent == 3) {
        WriteComponent = 0;
        WriteIndex = (WriteIndex + 1) & 0xFF;
    }
}

byte DacDataRead(word) {
    byte value = Dac[ReadIndex * 3 + ReadComponent];
    if (++ReadComponent == 3) {
        ReadComponent = 0;
        ReadIndex = (ReadIndex + 1) & 0xFF;
    }
    return value;
}

} // namespace

void VgaReset() {
    Dac.fill(0);
    WriteIndex = WriteComponent = ReadIndex = ReadComponent = 0;
    LastStatus = -1;
    NextFrame = 1;
    PcSchedule(FrameStart(NextFrame), RetraceStarts, nullptr);
    PcRegisterPort(0x3C7, nullptr, DacIndexWrite);
    PcRegisterPort(0x3C8, nullptr, DacIndexWrite);
    PcRegisterPort(0x3C9, DacDataRead, DacDataWrite);
    PcRegisterPort(0x3DA, StatusRead, nullptr);
    BiosSetMode(3);
}

void BiosSetMode(byte mode) {
    if (mode == 0x13) {
        std::memset(MK_FP(0xA000, 0), 0, 0x10000);
    } else if (mode == 0x03) {
        byte* cells = MK_FP(0xB800, 0);
        for (int i = 0; i < 80 * 25; ++i) {
            cells[2 * i] = 0x20;
            cells[2 * i + 1] = 0x07;
        }
    } else {
        return;
    }
    Mode = mode;
    *MK_FP(0x0040, 0x0049) = mode;
    PcHost().ModeChanged(mode);
}

byte BiosVideoMode() {
    return Mode;
}

const byte* PcDac() {
    return Dac.data();
}
