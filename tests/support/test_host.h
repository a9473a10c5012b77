// The host of tests, fuzzers and benchmarks: virtual time (or real time when asked), counts
// retraces and mode changes, hands out keys that a test queued, and keeps the sound written to
// its outputs (or drops it). Links no SDL.
#pragma once

#include "host/virtual/audio_virtual.h"
#include "pc/host.h"

#include <cstdint>
#include <deque>
#include <vector>

struct TestHost : Host {
    TimeMode Time = TimeMode::Virtual;
    int Retraces = 0;
    std::vector<byte> Modes;     // every mode the PC reported, in order
    std::deque<word> Keys;       // taken one at a time by PollKey
    bool NoAudio = false;        // no sound output opens, as on a machine without a device
    bool KeepAudio = false;      // keep what the sound outputs are given in Audio
    std::uint32_t AudioLead = 0; // the lead the sound outputs ask for (AudioOut::WantedLead)
    std::vector<std::uint8_t> Audio;
    AudioListener Listener; // hears every frame the sound outputs are given, if set

    TestHost() = default;
    explicit TestHost(TimeMode time) : Time(time) {}

    TimeMode Mode() const override { return Time; }
    void Retrace() override { ++Retraces; }
    void ModeChanged(byte mode) override { Modes.push_back(mode); }
    bool PollKey(word& key) override;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
};
