// The small emulated PC that the programs run on: one clock, ports, interrupts, memory,
// and the BIOS and DOS services the programs call. Everything here runs on the caller's
// thread; interrupt handlers are called only at wait points (PcIdle, PcIdleUntil, delay,
// BiosReadKey, reads of the VGA input status port), in time order.
#pragma once

#include "pc/types.h"

#include <cstdint>
#include <vector>

struct Host;

// ---- Clock --------------------------------------------------------------------------------

inline constexpr std::uint32_t PitHz = 1193182; // timer input pulses per second

using Ticks = std::uint64_t; // timer input pulses since power-on

// How many periods of a rate fall in PC time t, rounded down: sample frames at a sound's
// rate, nanoseconds at 1,000,000,000. Whole seconds and the rest apart, so that the product
// cannot overflow.
constexpr std::uint64_t TicksAtRate(Ticks t, std::uint32_t rate) {
    return t / PitHz * rate + t % PitHz * rate / PitHz;
}

enum class TimeMode {
    Real,    // the clock follows the host's steady clock; waits sleep
    Virtual, // the clock jumps from event to event; runs are repeatable
};

// Resets the whole PC (memory, devices, vectors, clock at 0) and attaches the host front end,
// which also chooses the time mode. The host must outlive the PC's use.
void PcPowerOn(Host& host);
Host& PcHost();
TimeMode PcTimeMode();
// Changes the time mode at the present moment: the clock goes on from the time it shows. From
// virtual to real time, the host's clock counts from now on; a run that caught up on a stretch
// in virtual time goes on in real time from where it stands.
void PcSetTimeMode(TimeMode mode);

// The PC's time. It stands still between wait points: program code takes no PC time.
Ticks PcNow();
double PcMilliseconds(Ticks t);
// In real time, how far the PC's time stands ahead of its real-time clock, in frames at rate
// (rounded down); 0 in virtual time, while paused, or when it is not ahead. A host may let
// the program run on through a wait too short to sleep for, up to a few tens of ms.
std::uint64_t PcFramesAhead(std::uint32_t rate);

// In real time, a paused clock stands still: the host's time that passes until the pause
// ends does not count. Virtual time never follows the host's clock, so a pause changes
// nothing there.
void PcSetPaused(bool paused);
bool PcPaused();

// Wait points. Time passes and every event that falls due is delivered, in order.
void PcIdle();             // until the next event has been delivered
void PcIdleUntil(Ticks t); // until t, delivering everything due by then

// Device events on the PC's clock (sound cards' timers and the like). The callback runs at a
// wait point, at its time, like an interrupt would.
using PcEventId = std::uint64_t;
PcEventId PcSchedule(Ticks at, void (*fn)(void* ctx), void* ctx);
void PcCancel(PcEventId id);

// The program is asked to end. Set by the host, read by programs. A quit is a person's
// normal end (the window closed, Esc, a chosen length reached); an interrupt is a signal
// (Ctrl+C, TERM, HUP) and is remembered by its number; a restart is the host ending a run
// that it will run again from power-on (a seek to another moment), which the program ends
// as it would for a signal. All are safe in a signal handler.
void PcRequestQuit();
void PcRequestInterrupt(int signal);
void PcRequestRestart();
bool PcQuitRequested();
int PcInterruptSignal(); // the signal that asked the program to end, or 0
bool PcRestartRequested();

// ---- Memory -------------------------------------------------------------------------------

// Real-mode address segment:offset (wrapping at 1 MiB). At least 64 KiB can be addressed
// from any pointer this returns. A000:0000 is the 320x200 frame, B800:0000 the text screen,
// F000:FA6E the 8x8 font, 0040:006C the BIOS tick counter (32-bit).
byte* MK_FP(word seg, word off);

// ---- Ports --------------------------------------------------------------------------------

byte inp(word port); // unknown ports read 0xFF
void outp(word port, byte value);

using PortRead = byte (*)(word port);
using PortWrite = void (*)(word port, byte value);
void PcRegisterPort(word port, PortRead in, PortWrite out);

struct PortWriteRecord {
    word Port;
    byte Value;
    bool operator==(const PortWriteRecord&) const = default;
};
// Records every outp into *log, in order, until called with nullptr.
void PcRecordPortWrites(std::vector<PortWriteRecord>* log);

// ---- Interrupts ---------------------------------------------------------------------------

using InterruptHandler = void (*)();

void disable(); // clears the interrupt flag
void enable();  // sets it
bool PcInterruptsEnabled();

// DOS get/set interrupt vector (int 21h, functions 35h and 25h).
InterruptHandler getvect(byte vector);
void setvect(byte vector, InterruptHandler handler);

// A device raises its interrupt line (0-15). It is delivered through vector 8 + line
// (0x70 + line - 8 for lines 8-15) once the interrupt flag is set and the line is not
// in service; an end of interrupt (0x20 to port 0x20, or 0xA0 for the second controller)
// takes it out of service.
void PcRaiseIrq(byte line);

// ---- BIOS ---------------------------------------------------------------------------------

void BiosSetMode(byte mode); // int 10h function 0: 0x13 or 0x03; clears the mode's memory
byte BiosVideoMode();
word BiosReadKey();            // int 16h function 0: scan code << 8 | ASCII; time goes on
std::uint32_t BiosTickCount(); // the counter at 0040:006C

// The DAC as the display shows it: 256 entries of red, green, blue, 6 bits each.
const byte* PcDac();

// ---- DOS ----------------------------------------------------------------------------------

struct DosDateTime {
    word Year;
    byte Month, Day, Hour, Minute, Second, Hundredths;
};
// Int 21h 2Dh and 2Bh on the PC's own DOS clock (the host's is never touched). They return
// false and change nothing for what DOS refuses: a year outside 1980-2099, an impossible
// date, an hour above 23, minutes or seconds above 59, hundredths above 99.
bool DosSetTime(byte hour, byte minute, byte second, byte hundredths);
bool DosSetDate(word year, byte month, byte day);
DosDateTime DosGetDateTime();

// Millisecond delay that counts timer channel 0: the request becomes ms x 2386 counter steps,
// and every reload of the counter counts as a full cycle of 65,536 steps.
void delay(word ms);

// ---- CMOS ---------------------------------------------------------------------------------

// Where the real-time clock takes its reading. By default the host's local time; tests may
// pin it.
void PcSetCmosTime(const DosDateTime* pinned);
