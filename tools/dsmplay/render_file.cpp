#include "tools/dsmplay/render_file.h"

#include <cstring>
#include <strings.h>

namespace {

bool EndsWith(const std::string& name, const char* ending) {
    const std::size_t size = std::strlen(ending);
    return name.size() > size && strcasecmp(name.c_str() + name.size() - size, ending) == 0;
}

} // namespace

bool FormatOfName(const std::string& Name, RenderFormat& Format) {
    for (const RenderFormat f : {RenderFormat::Wav, RenderFormat::Flac, RenderFormat::OggVorbis})
        if (EndsWith(Name, FormatEnding(f))) {
            Format = f;
            return true;
        }
    // The null device is a stream as standard output is: rendering into it measures speed.
    Format = RenderFormat::Wav;
    return Name == "-" || Name == "/dev/null";
}

const char* FormatEnding(RenderFormat Format) {
    switch (Format) {
    case RenderFormat::Flac:
        return ".flac";
    case RenderFormat::OggVorbis:
        return ".ogg";
    case RenderFormat::Wav:
        break;
    }
    return ".wav";
}

bool RenderFileOpen(RenderFile& f, const std::string& Path, const AudioFormat& Format,
                    std::string& Error) {
    RenderFileAbandon(f);
    FormatOfName(Path, f.Format);
    if (f.Format == RenderFormat::Wav)
        return WavOpen(f.Wav, Path, Format, Error);
    const SoundFileKind kind =
        f.Format == RenderFormat::Flac ? SoundFileKind::Flac : SoundFileKind::OggVorbis;
    return SoundFileOpen(f.Sound, Path, kind, Format, Error);
}

void RenderFileWrite(RenderFile& f, const void* Frames, std::uint32_t Count) {
    if (f.Format == RenderFormat::Wav)
        WavWrite(f.Wav, Frames, Count);
    else
        SoundFileWrite(f.Sound, Frames, Count);
}

bool RenderFileClose(RenderFile& f, std::string& Error) {
    return f.Format == RenderFormat::Wav ? WavClose(f.Wav, Error) : SoundFileClose(f.Sound, Error);
}

void RenderFileAbandon(RenderFile& f) {
    WavAbandon(f.Wav);
    SoundFileAbandon(f.Sound);
}
