// The file a render writes, in the format its name asks for: WAV, FLAC or Ogg Vorbis, each
// written beside its target and put in place only when complete.
#pragma once

#include "host/sound/wav.h"
#include "tools/dsmplay/sound_file.h"

#include <string>

enum class RenderFormat { Wav, Flac, OggVorbis };

// The format a file name's ending asks for (.wav, .flac, .ogg, in any case); "-", standard
// output, is WAV. False for any other name.
bool FormatOfName(const std::string& name, RenderFormat& format);
// The ending of a file name in the format: ".wav", ".flac" or ".ogg".
const char* FormatEnding(RenderFormat format);

struct RenderFile {
    RenderFormat Format = RenderFormat::Wav;
    WavWriter Wav;
    SoundFileWriter Sound;
};

// Opens path for the sound in format, its own format taken from its name, with tags where the
// format keeps them (FLAC and Ogg Vorbis). False with a message in error on failure.
bool RenderFileOpen(RenderFile& f, const std::string& path, const AudioFormat& format,
                    const SoundTags& tags, std::string& error);
void RenderFileWrite(RenderFile& f, const void* frames, std::uint32_t count);
// A write has failed: nothing more can be written, and RenderFileClose says why.
bool RenderFileFailed(const RenderFile& f);
// Finishes the file and puts it in place; false with the reason in error.
bool RenderFileClose(RenderFile& f, std::string& error);
// Gives up: the target stays as it was.
void RenderFileAbandon(RenderFile& f);
