/*
 * Sends each step of writing a render to one of two writers, the WAV one or the one for FLAC and
 * Ogg Vorbis. The choice is made from the path at opening and kept in Format, which the later
 * calls go by.
 */
#include "tools/dsmplay/render_file.h"

#include <cstring>
#include <strings.h>

namespace {

// The name must be longer than the ending, so a bare ".wav" does not match; case is ignored.
bool EndsWith(const std::string& name, const char* ending) {
    const std::size_t size = std::strlen(ending);
    return name.size() > size && strcasecmp(name.c_str() + name.size() - size, ending) == 0;
}

} // namespace

// Sets format to WAV even when it returns false, which RenderFileOpen relies on as it ignores the
// result.
bool FormatOfName(const std::string& name, RenderFormat& format) {
    for (const RenderFormat f : {RenderFormat::Wav, RenderFormat::Flac, RenderFormat::OggVorbis})
        if (EndsWith(name, FormatEnding(f))) {
            format = f;
            return true;
        }
    // The null device is a stream as standard output is: rendering into it measures speed.
    format = RenderFormat::Wav;
    return name == "-" || name == "/dev/null";
}

const char* FormatEnding(RenderFormat format) {
    switch (format) {
    case RenderFormat::Flac:
        return ".flac";
    case RenderFormat::OggVorbis:
        return ".ogg";
    case RenderFormat::Wav:
        break;
    }
    return ".wav";
}

bool RenderFileOpen(RenderFile& f, const std::string& path, const AudioFormat& format,
                    const SoundTags& tags, std::string& error) {
    // Whatever an earlier use of f left open is given up before its Format changes.
    RenderFileAbandon(f);
    FormatOfName(path, f.Format);
    if (f.Format == RenderFormat::Wav)
        return WavOpen(f.Wav, path, format, error);
    const SoundFileKind kind =
        f.Format == RenderFormat::Flac ? SoundFileKind::Flac : SoundFileKind::OggVorbis;
    return SoundFileOpen(f.Sound, path, kind, format, tags, error);
}

void RenderFileWrite(RenderFile& f, const void* frames, std::uint32_t count) {
    if (f.Format == RenderFormat::Wav)
        WavWrite(f.Wav, frames, count);
    else
        SoundFileWrite(f.Sound, frames, count);
}

bool RenderFileFailed(const RenderFile& f) {
    // The sound file writer can fail in two ways, by a message or by a saved errno, and either
    // counts.
    return f.Format == RenderFormat::Wav ? !f.Wav.Error.empty()
                                         : !f.Sound.Error.empty() || f.Sound.WriteErrno != 0;
}

bool RenderFileClose(RenderFile& f, std::string& error) {
    return f.Format == RenderFormat::Wav ? WavClose(f.Wav, error) : SoundFileClose(f.Sound, error);
}

// Gives up both writers whatever the Format, as RenderModule may call this before anything was
// opened.
void RenderFileAbandon(RenderFile& f) {
    WavAbandon(f.Wav);
    SoundFileAbandon(f.Sound);
}
