// Writes PCM sound to a WAV file: 8-bit unsigned or 16-bit signed, mono or stereo. The
// header's lengths are fixed up when the file is closed; every write is checked.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct WavWriter {
    std::FILE* File = nullptr;
    AudioFormat Format{};
    std::uint64_t DataBytes = 0;
    bool Failed = false;
};

// Creates Path and writes a header for Format. False with a message in Error on failure.
bool WavOpen(WavWriter& w, const std::string& Path, const AudioFormat& Format, std::string& Error);
// Appends frames in Format. A failure is remembered and reported by WavClose.
void WavWrite(WavWriter& w, const void* Frames, std::uint32_t Count);
// Fixes the header up and closes the file. False with a message in Error when any write,
// the fix-up or the close failed, or the data grew beyond what a WAV file can hold.
bool WavClose(WavWriter& w, std::string& Error);
