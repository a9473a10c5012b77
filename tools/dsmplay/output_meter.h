// The output's peak meter: the loudest sample of each side among the frames written since the
// reader last set it to 0, as a share of full scale (0 to 1). Passes everything on to the
// output it measures.
#pragma once

#include "pc/host.h"

#include <memory>

struct MeteredOut : AudioOut {
    std::unique_ptr<AudioOut> Inner;
    AudioFormat Format{};
    double Peak[2] = {0, 0}; // left, right (mono: both the same)

    std::uint64_t FramesPlayed() override { return Inner->FramesPlayed(); }
    void Write(const void* frames, std::uint32_t count) override;
    void SetPaused(bool paused) override { Inner->SetPaused(paused); }
    void Discard() override { Inner->Discard(); }
    std::uint32_t WantedLead() const override { return Inner->WantedLead(); }
};

// The peaks of count frames in format (8-bit unsigned or 16-bit signed) raised into peak.
void MeasurePeaks(const AudioFormat& format, const void* frames, std::uint32_t count,
                  double peak[2]);
