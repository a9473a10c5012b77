// The timer service: runs a routine from the timer interrupt at a chosen rate while the
// system clock keeps its standard 18.2 Hz, and sets the DOS clock from the CMOS clock.
#pragma once

#include "pc/pc.h"

// The service's state; all of it starts at 0 (the saved vector at none).
extern InterruptHandler TSOldHandler; // vector 8 as TSInit found it
extern void (*TSRoutine)();           // called on every tick
extern word TSBusy;                   // 1 while TSRoutine runs
extern word TSInstalled;              // 1 while TSHandler holds vector 8
extern word TSReload;                 // channel 0 reload value, and the accumulator's step
extern word TSAccumulator;            // running sum of TSReload; a carry passes the tick on

void TSNoRoutine();
void TSHandler();

void TSInit();
void TSDone();
// Rates of 0 to 18 need a reload value above 16 bits and are refused: nothing changes.
void TSSetRate(word rate);
// A null routine is stored as TSNoRoutine.
void TSSetRoutine(void (*routine)());
// Sets the DOS time and date from the CMOS real-time clock, century included.
void TSRestoreTime();
