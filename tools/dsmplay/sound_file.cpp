#include "tools/dsmplay/sound_file.h"

#include "common/write_all.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libsndfile's functions, loaded on the first FLAC or Ogg render: every other run (a WAV
// render, playing) starts without loading it and the codec libraries it brings. A writer has
// an open file (Sound) only once they are loaded.
struct SndfileApi {
    decltype(&sf_open_virtual) OpenVirtual = nullptr;
    decltype(&sf_strerror) StrError = nullptr;
    decltype(&sf_write_short) WriteShort = nullptr;
    decltype(&sf_close) Close = nullptr;
    decltype(&sf_set_string) SetString = nullptr;
};

template <typename Fn> bool Find(void* lib, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

SndfileApi Sf;
bool SfTried = false;  // the library is looked for once per process
std::string SfFailure; // and this is why it could not be used, if it could not

// Loads the functions into Sf; false with the reason in error.
bool LoadSndfile(std::string& error) {
    if (!SfTried) {
        SfTried = true;
        void* lib = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* why = dlerror();
            SfFailure =
                std::string("libsndfile cannot be loaded: ") + (why != nullptr ? why : "not found");
        } else if (!Find(lib, "sf_open_virtual", Sf.OpenVirtual) ||
                   !Find(lib, "sf_strerror", Sf.StrError) ||
                   !Find(lib, "sf_write_short", Sf.WriteShort) ||
                   !Find(lib, "sf_close", Sf.Close) || !Find(lib, "sf_set_string", Sf.SetString)) {
            SfFailure = "libsndfile lacks its writing functions";
        }
    }
    if (!SfFailure.empty()) {
        error = SfFailure;
        return false;
    }
    return true;
}

// libsndfile reads and writes through these, on the writer's descriptor, so that a failed
// write keeps its own reason ("No space left on device").
sf_count_t FileLength(void* user) {
    struct stat st {};
    return fstat(static_cast<SoundFileWriter*>(user)->Fd, &st) == 0 ? st.st_size : -1;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    return lseek(static_cast<SoundFileWriter*>(user)->Fd, offset, whence);
}

sf_count_t Read(void* to, sf_count_t count, void* user) {
    const ssize_t got =
        read(static_cast<SoundFileWriter*>(user)->Fd, to, static_cast<std::size_t>(count));
    return got < 0 ? 0 : got;
}

sf_count_t Write(const void* from, sf_count_t count, void* user) {
    auto& w = *static_cast<SoundFileWriter*>(user);
    if (w.WriteErrno != 0)
        return 0;
    if (!WriteAll(w.Fd, static_cast<const byte*>(from), static_cast<std::size_t>(count))) {
        w.WriteErrno = errno;
        return 0;
    }
    return count;
}

sf_count_t Tell(void* user) {
    return lseek(static_cast<SoundFileWriter*>(user)->Fd, 0, SEEK_CUR);
}

SF_VIRTUAL_IO VirtualIo{FileLength, Seek, Read, Write, Tell};

int SndFormat(SoundFileKind kind, const AudioFormat& f) {
    if (kind == SoundFileKind::OggVorbis)
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    return SF_FORMAT_FLAC | (f.Bits == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16);
}

// The reason for a failure: the system's own when a write failed, else libsndfile's.
std::string Reason(const SoundFileWriter& w, SNDFILE* sound) {
    if (w.WriteErrno != 0)
        return std::strerror(w.WriteErrno);
    return Sf.StrError(sound);
}

void CloseOutput(SoundFileWriter& w, bool keep) {
    if (w.File.Fd >= 0 && !CloseReplacement(w.File, keep) && keep && w.Error.empty())
        w.Error = std::strerror(errno);
    w.Fd = -1;
}

} // namespace

bool SoundFileOpen(SoundFileWriter& w, const std::string& path, SoundFileKind kind,
                   const AudioFormat& format, const SoundTags& tags, std::string& error) {
    SoundFileAbandon(w);
    w = SoundFileWriter{};
    w.Format = format;
    // Replaced only when whole, as any file is; only a regular file, or none yet.
    if (OpenReplacement(path.c_str(), w.File, 0666))
        w.Fd = w.File.Fd;
    if (w.Fd < 0) {
        error = "cannot write " + path + ": " + ReplaceErrorText(errno);
        return false;
    }
    if (!LoadSndfile(error)) {
        error = "cannot write " + path + ": " + error;
        CloseOutput(w, false);
        return false;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(format.Rate);
    info.channels = format.Channels;
    info.format = SndFormat(kind, format);
    SNDFILE* sound = Sf.OpenVirtual(&VirtualIo, SFM_WRITE, &info, &w);
    if (sound == nullptr) {
        error = "cannot write " + path + ": " + Reason(w, nullptr);
        CloseOutput(w, false);
        return false;
    }
    w.Sound = sound;
    // Vorbis comments in both formats, set before the first samples: TITLE, and SOFTWARE for
    // the program (libsndfile's public interface has no other name for it).
    if (!tags.Title.empty())
        Sf.SetString(sound, SF_STR_TITLE, tags.Title.c_str());
    Sf.SetString(sound, SF_STR_SOFTWARE, tags.Encoder.c_str());
    return true;
}

void SoundFileWrite(SoundFileWriter& w, const void* frames, std::uint32_t count) {
    if (w.Sound == nullptr || !w.Error.empty())
        return;
    const std::size_t samples = std::size_t{count} * w.Format.Channels;
    const auto* in = static_cast<const byte*>(frames);
    w.Samples.resize(samples);
    // 8-bit sound is unsigned; libsndfile takes the 16-bit value whose high byte it keeps.
    for (std::size_t i = 0; i < samples; ++i)
        w.Samples[i] = w.Format.Bits == 8
                           ? static_cast<std::int16_t>((in[i] - 128) * 256)
                           : static_cast<std::int16_t>(in[2 * i] | in[2 * i + 1] << 8);
    if (Sf.WriteShort(w.Sound, w.Samples.data(), static_cast<sf_count_t>(samples)) !=
        static_cast<sf_count_t>(samples))
        w.Error = Reason(w, w.Sound);
}

bool SoundFileClose(SoundFileWriter& w, std::string& error) {
    SNDFILE* sound = w.Sound;
    w.Sound = nullptr;
    if (sound != nullptr && Sf.Close(sound) != 0 && w.Error.empty())
        w.Error = Reason(w, nullptr);
    if (w.WriteErrno != 0 && w.Error.empty())
        w.Error = std::strerror(w.WriteErrno);
    CloseOutput(w, w.Error.empty());
    error = w.Error;
    return error.empty();
}

void SoundFileAbandon(SoundFileWriter& w) {
    if (w.Sound != nullptr)
        Sf.Close(w.Sound);
    w.Sound = nullptr;
    CloseOutput(w, false);
}
