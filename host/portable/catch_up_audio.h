// A sound output that can begin partway through a run. While the PC catches up on the stretch
// before the moment asked for, in virtual time, the host's device plays nothing and the play
// position follows the PC's clock, as a recording's would; the card mixes as usual. When the
// run goes live, the device starts with the frames due from that moment on, behind a short
// silence that keeps it from running dry, and the play position goes on from where it stood.
// Nothing written before that moment is ever heard.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <memory>
#include <vector>

struct CatchUpAudio : AudioOut {
    std::unique_ptr<AudioOut> Live; // the host's device
    AudioFormat Format;
    std::size_t FrameBytes;
    bool CatchingUp;
    Ticks Opened;                   // PC time at opening
    std::uint64_t Written = 0;      // frames the card has written
    std::vector<std::uint8_t> Held; // while catching up: those not yet played, in order
    std::uint64_t LiveFrom = 0;     // the play position when it went live
    std::uint64_t LiveBase;         // the device's own count at opening, and when it went
                                    // live: a device used before has played frames
    std::uint32_t LeadFrames = 0;   // silence played first, not counted as the card's

    // catchingUp: the run is not live yet; the device stays paused until GoLive.
    CatchUpAudio(std::unique_ptr<AudioOut> live, const AudioFormat& format, bool catchingUp);

    std::uint64_t FramesPlayed() override;
    void Write(const void* frames, std::uint32_t count) override;
    void SetPaused(bool paused) override; // ignored while catching up
    std::uint32_t WantedLead() const override { return Live->WantedLead(); }
    // The run has caught up: the device gets the frames from the present play position on
    // and plays them, unless paused.
    void GoLive(bool paused);
};
