#include "timer/timer.h"

InterruptHandler TSOldHandler = nullptr;
void (*TSRoutine)() = nullptr;
word TSBusy = 0;
word TSInstalled = 0;
word TSReload = 0;
word TSAccumulator = 0;

namespace {

constexpr byte TimerVector = 8;
constexpr word TimerControlPort = 0x43;
constexpr word TimerChannel0Port = 0x40;
constexpr byte Channel0SquareWave = 0x36; // channel 0, low then high byte, mode 3, binary
constexpr word PicCommandPort = 0x20;
constexpr byte EndOfInterrupt = 0x20;
constexpr word CmosIndexPort = 0x70;
constexpr word CmosDataPort = 0x71;

// Programs channel 0 as one unit: no interrupt may fall between the three writes.
void SetReload(word reload) {
    disable();
    outp(TimerControlPort, Channel0SquareWave);
    outp(TimerChannel0Port, static_cast<byte>(reload & 0xFF));
    outp(TimerChannel0Port, static_cast<byte>(reload >> 8));
    enable();
}

byte ReadCmosBcd(byte reg) {
    outp(CmosIndexPort, reg);
    const byte v = inp(CmosDataPort);
    return static_cast<byte>((v >> 4) * 10 + (v & 0x0F));
}

} // namespace

void TSNoRoutine() {}

void TSHandler() {
    if (TSBusy == 0) {
        TSBusy = 1;
        TSRoutine();
        TSBusy = 0;
    }
    const word before = TSAccumulator;
    TSAccumulator = static_cast<word>(TSAccumulator + TSReload);
    const bool carried = TSAccumulator < before;
    if (carried && TSOldHandler != nullptr) {
        // The system's handler counts its tick and ends the interrupt itself.
        TSOldHandler();
    } else {
        outp(PicCommandPort, EndOfInterrupt);
    }
}

void TSInit() {
    if (TSInstalled != 0) {
        return;
    }
    TSRoutine = TSNoRoutine;
    TSOldHandler = getvect(TimerVector);
    TSBusy = 0;
    setvect(TimerVector, TSHandler);
    SetReload(0); // 0 stands for 65,536: the standard 18.2 Hz
    TSReload = 0xFFFF;
    TSInstalled = 1;
}

void TSDone() {
    if (TSInstalled == 0) {
        return;
    }
    SetReload(0);
    setvect(TimerVector, TSOldHandler);
    TSInstalled = 0;
}

void TSSetRate(word rate) {
    if (TSInstalled == 0 || rate < 19) {
        return;
    }
    TSReload = static_cast<word>(PitHz / rate);
    SetReload(TSReload);
}

void TSSetRoutine(void (*routine)()) {
    // No routine means the empty one: the handler never calls through a null address.
    TSRoutine = routine != nullptr ? routine : TSNoRoutine;
}

void TSRestoreTime() {
    const byte second = ReadCmosBcd(0x00);
    const byte minute = ReadCmosBcd(0x02);
    const byte hour = ReadCmosBcd(0x04);
    DosSetTime(hour, minute, second, 0);

    const byte day = ReadCmosBcd(0x07);
    const byte month = ReadCmosBcd(0x08);
    const byte year = ReadCmosBcd(0x09);
    // The century register keeps dates from 2000 on; DOS refuses what it cannot hold.
    const byte century = ReadCmosBcd(0x32);
    DosSetDate(static_cast<word>(century * 100 + year), month, day);
}
