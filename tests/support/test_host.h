// A virtual-time host for unit tests: counts retraces and mode changes, hands out keys that
// a test queued, and keeps the sound written to its outputs (or drops it).
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <deque>
#include <vector>

struct TestHost : Host {
    int Retraces = 0;
    std::vector<byte> Modes; // every mode the PC reported, in order
    std::deque<word> Keys;   // taken one at a time by PollKey
    bool KeepAudio = false;  // keep what the sound outputs are given in Audio
    std::vector<std::uint8_t> Audio;

    TimeMode Mode() const override { return TimeMode::Virtual; }
    void Retrace() override { ++Retraces; }
    void ModeChanged(byte mode) override { Modes.push_back(mode); }
    bool PollKey(word& key) override;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
};
