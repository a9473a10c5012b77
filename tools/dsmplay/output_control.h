// What a listener controls between the card and the host's sound device: the volume, and a
// pause that stops the device and during which the card's play position stands still, so
// that it neither runs ahead nor thinks it fell behind, even on a device that plays on.
#pragma once

#include "pc/host.h"

#include <memory>
#include <vector>

struct ControlledOut : AudioOut {
    std::unique_ptr<AudioOut> Inner;
    AudioFormat Format{};
    int Percent = 100; // output volume
    bool Paused = false;
    std::uint64_t PausedAt = 0; // the device's position when paused
    std::uint64_t Skipped = 0;  // device frames played while paused
    std::vector<byte> Scaled;

    std::uint64_t FramesPlayed() override;
    void Write(const void* frames, std::uint32_t count) override;
    void SetPaused(bool paused) override;
};

// Scales PCM frames in format (8-bit unsigned or 16-bit signed) by percent / 100, clipped.
void ScaleFrames(const AudioFormat& format, int percent, const void* frames, std::uint32_t count,
                 std::vector<byte>& out);
