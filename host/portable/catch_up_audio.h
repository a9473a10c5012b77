// A sound output that can begin partway through a run. While the PC catches up on the stretch
// before the moment asked for, in virtual time, the host's device plays nothing and the play
// position follows the PC's clock, as a recording's would; the card mixes as usual. When the
// run reaches its start, the device starts with the frames due from that moment on, behind a short
// silence that keeps it from running dry, and the play position goes on from where it stood.
// Nothing written before that moment is ever heard.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <memory>
#include <vector>

struct CatchUpAudio : AudioOut {
    std::unique_ptr<AudioOut> Device; // the host's
    AudioFormat Format;
    std::size_t FrameBytes;
    bool BeforeStart;                // the run has not reached its start: nothing plays
    Ticks Opened;                    // PC time at opening
    std::uint64_t Written = 0;       // frames the card has written
    std::vector<std::uint8_t> Held;  // before the start: those not yet played, in order
    std::uint64_t PlayedAtStart = 0; // the play position when the run reached its start
    std::uint64_t DeviceBase;        // the device's own count at opening, and at the start:
                                     // a device used before has played frames
    std::uint32_t LeadFrames = 0;    // silence played first, not counted as the card's

    // beforeStart: the run has not reached its start; the device stays paused until
    // StartPlaying.
    CatchUpAudio(std::unique_ptr<AudioOut> device, const AudioFormat& format, bool beforeStart);

    std::uint64_t FramesPlayed() override;
    void Write(const void* frames, std::uint32_t count) override;
    void SetPaused(bool paused) override; // ignored before the start
    std::uint32_t WantedLead() const override { return Device->WantedLead(); }
    // The run has reached its start: the device gets the frames from the present play
    // position on and plays them, unless paused.
    void StartPlaying(bool paused);
};
