// Writes PCM sound to a WAV file: 8-bit unsigned or 16-bit signed, mono or stereo, in large
// writes. A named file is written beside its target under a temporary name and takes the
// target's name only when complete, so a failed or abandoned render never harms the file that
// was there. "-" writes to standard output: a pipe gets the header of a stream of unknown
// length (both lengths 0xFFFFFFFF), a regular file the real lengths at the end. A named target
// that is not a regular file (a device, a FIFO) is refused; "-" writes into whatever standard
// output is.
#pragma once

#include "pc/host.h"

#include "common/replace_file.h"

#include <cstdint>
#include <string>
#include <vector>

struct WavWriter {
    int Fd = -1;
    std::string Path;      // the target
    Replacement File;      // a file's replacement, written until WavClose
    bool Seekable = false; // the header's lengths can be fixed up at the end
    AudioFormat Format{};
    std::uint64_t DataBytes = 0;
    std::vector<byte> Buffer;
    std::string Error; // the first failure
};

// Opens the output and writes a header for format. False with a message in error on failure.
bool WavOpen(WavWriter& w, const std::string& path, const AudioFormat& format, std::string& error);
// Appends frames in Format. A failure is remembered and reported by WavClose.
void WavWrite(WavWriter& w, const void* frames, std::uint32_t count);
// Writes what is buffered, fixes the header up, closes and puts the file in place. False with
// the reason in error ("No space left on device", "the WAV would pass 4 GiB") when any of that
// failed; the temporary is then removed and the target left as it was.
bool WavClose(WavWriter& w, std::string& error);
// Gives up: closes and removes the temporary. Safe to call from any state, also twice.
void WavAbandon(WavWriter& w);
