// Wiring between the PC's device files: what power-on resets, and the few queries one device
// makes of another. Programs and hosts use pc.h only.
#pragma once

#include "pc/pc.h"

#include <cstdint>

// Power-on, device by device, in the order PcPowerOn calls them.
void MemoryReset();
void ClockReset(TimeMode mode);
void PortsReset();
void VectorsReset();
void PicReset();
void PitReset();
void VgaReset();
void CmosReset();
void DosReset();

// The sound output that the clock follows in real time (PcOpenAudio). FollowSpeed gives the
// speed of the PC's clock against the host's from now on, given both clocks in seconds: 1
// without an output. After FollowRebase (a pause ended, the run reached its start) the clock and
// the output's play position count as in step again from the output's next frame on.
double FollowSpeed(double pcSeconds, double hostSeconds);
void FollowRebase();

// Delivers every interrupt that is pending and no longer blocked (interrupt controller).
void PicDeliver();

// The earliest event still queued on the clock (there is always one: the retrace).
Ticks ClockNextEvent();

// Timer channel 0 as programmed now: the counter restarted at Start with Reload (1..65,536).
// Generation changes whenever the channel is reprogrammed.
struct PitChannel {
    Ticks Start;
    std::uint32_t Reload;
    std::uint64_t Generation;
};
PitChannel PitChannel0();

// The BIOS timer handler that vector 8 holds at power-on.
void BiosClockHandler();
