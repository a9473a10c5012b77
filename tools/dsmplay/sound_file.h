// Writes PCM sound to a FLAC or Ogg Vorbis file through libsndfile, with the same rules as the
// WAV writer: a named file is written beside its target under a temporary name and takes the
// target's name only when complete; a device in the target's place is written directly. FLAC
// keeps every sample as it was (8-bit sound as 8-bit FLAC), Ogg Vorbis is lossy.
#pragma once

#include "common/replace_file.h"
#include "pc/host.h"

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag; // libsndfile's open file

enum class SoundFileKind { Flac, OggVorbis };

// What a file's tags say about the sound: its title, and the program that wrote it.
struct SoundTags {
    std::string Title;
    std::string Encoder = "dsmplay " TAV_VERSION;
};

// libsndfile keeps the writer's address while the file is open: it must stay where it is.
struct SoundFileWriter {
    Replacement File; // a file's replacement, written until SoundFileClose
    int Fd = -1;      // File.Fd while open
    sf_private_tag* Sound = nullptr;
    AudioFormat Format{};
    std::vector<std::int16_t> Samples;
    int WriteErrno = 0; // the first failed write's error
    std::string Error;  // the first failure
};

// Opens path for kind and format, with tags (an empty one is left out). False with a message
// in error on failure.
bool SoundFileOpen(SoundFileWriter& w, const std::string& path, SoundFileKind kind,
                   const AudioFormat& format, const SoundTags& tags, std::string& error);
// Appends frames in Format. A failure is remembered and reported by SoundFileClose.
void SoundFileWrite(SoundFileWriter& w, const void* frames, std::uint32_t count);
// Finishes the file and puts it in place. False with the reason in error; the temporary is
// then removed and the target left as it was.
bool SoundFileClose(SoundFileWriter& w, std::string& error);
// Gives up: closes and removes the temporary. Safe to call from any state, also twice.
void SoundFileAbandon(SoundFileWriter& w);
