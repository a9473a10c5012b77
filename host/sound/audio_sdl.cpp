// Sound output on the host's sound device through SDL2. The program writes frames into a
// lock-free ring; the audio callback only copies them out, filling silence when the ring
// runs dry. The play position counts every frame the callback has handed to the device,
// silence included, so a card that paces itself by it never stalls.
//
// SDL2 is loaded when the first device opens, not at start: a program that only renders or
// describes never pays for it and its libraries. The sound system's own complaints on
// standard error (the "ALSA lib ..." lines when there is no device) are silenced; the reason
// a device did not open is returned to the caller instead.
#include "host/sound/audio.h"
#include "host/sound/ring.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

// The few SDL2 calls used here, looked up in the library once it is loaded.
struct SdlApi {
    int (*InitSubSystem)(Uint32);
    void (*QuitSubSystem)(Uint32);
    const char* (*GetError)();
    SDL_AudioDeviceID (*OpenAudioDevice)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*,
                                         int);
    void (*CloseAudioDevice)(SDL_AudioDeviceID);
    void (*PauseAudioDevice)(SDL_AudioDeviceID, int);
};

// The library is loaded once per process: its calls, or why it could not be.
SdlApi Sdl2{};
bool Sdl2Loaded = false;
std::string Sdl2Failure;

template <typename Fn> bool Find(void* lib, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

// ALSA's error handler, replaced before SDL loads ALSA: SDL opens the same library, so its
// failed probes print nothing.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    int (*setHandler)(Handler) = nullptr;
    if (Find(alsa, "snd_lib_error_set_handler", setHandler))
        setHandler(QuietAlsa);
}

// SDL asks a PulseAudio server to keep hardly more than one device buffer queued (6 ms of
// 8 ms buffers at 16,000 Hz), so a busy machine that runs SDL's thread a few milliseconds late
// leaves the server without frames. PulseAudio's client library takes a stream's latency from
// PULSE_LATENCY_MSEC: 20 ms lets the thread come 10 ms late. A user's own setting stands.
void AskPulseAudioForRoom() {
    setenv("PULSE_LATENCY_MSEC", std::to_string(SoundServerRoomMs).c_str(), 0);
}

const SdlApi* LoadSdl(std::string& error) {
    if (Sdl2Loaded)
        return &Sdl2;
    if (!Sdl2Failure.empty()) {
        error = Sdl2Failure;
        return nullptr;
    }
    SilenceAlsa();
    AskPulseAudioForRoom();
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) {
        const char* why = dlerror();
        Sdl2Failure = std::string("SDL2 cannot be loaded: ") + (why != nullptr ? why : "not found");
    } else if (!Find(lib, "SDL_InitSubSystem", Sdl2.InitSubSystem) ||
               !Find(lib, "SDL_QuitSubSystem", Sdl2.QuitSubSystem) ||
               !Find(lib, "SDL_GetError", Sdl2.GetError) ||
               !Find(lib, "SDL_OpenAudioDevice", Sdl2.OpenAudioDevice) ||
               !Find(lib, "SDL_CloseAudioDevice", Sdl2.CloseAudioDevice) ||
               !Find(lib, "SDL_PauseAudioDevice", Sdl2.PauseAudioDevice)) {
        Sdl2Failure = "SDL2 lacks its audio functions";
    }
    if (!Sdl2Failure.empty()) {
        error = Sdl2Failure;
        return nullptr;
    }
    Sdl2Loaded = true;
    return &Sdl2;
}

struct SdlAudio : AudioOut {
    const SdlApi& Sdl;
    SDL_AudioDeviceID Device = 0;
    std::uint32_t FrameBytes;
    byte Silence;
    ByteRing Ring;
    std::atomic<std::uint64_t> Played{0};
    std::uint32_t Lead = 0;

    // Room for a quarter of a second: far more than a card keeps ahead of the play position.
    SdlAudio(const SdlApi& sdl, const AudioFormat& f)
        : Sdl(sdl), FrameBytes(static_cast<std::uint32_t>(BytesPerFrame(f))),
          Silence(SilenceByte(f)), Ring(std::size_t{f.Rate} / 4 * BytesPerFrame(f)) {}

    ~SdlAudio() override {
        if (Device != 0)
            Sdl.CloseAudioDevice(Device);
        Sdl.QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void Callback(void* self, Uint8* stream, int len) {
        auto& a = *static_cast<SdlAudio*>(self);
        const auto want = static_cast<std::size_t>(len);
        const std::size_t got = a.Ring.Read(stream, want);
        std::memset(stream + got, a.Silence, want - got);
        a.Played.fetch_add(want / a.FrameBytes, std::memory_order_release);
    }

    std::uint64_t FramesPlayed() override { return Played.load(std::memory_order_acquire); }
    std::uint32_t WantedLead() const override { return Lead; }

    // Frames that do not fit are dropped: the card is then far ahead of what is heard.
    void Write(const void* frames, std::uint32_t count) override {
        Ring.Write(frames, std::size_t{count} * FrameBytes);
    }

    void SetPaused(bool paused) override { Sdl.PauseAudioDevice(Device, paused ? 1 : 0); }

    // SDL calls no callback while the device is paused, and pausing and going on take the
    // device's lock, which orders these reads before the callback's next ones.
    void Discard() override {
        byte scratch[1024];
        while (Ring.Read(scratch, sizeof scratch) > 0) {
        }
    }
};

} // namespace

// SDL reads each hint from the environment variable of its name when no call set it. SDL's
// PulseAudio output before 2.28 sets no role of its own: PulseAudio's client library takes it
// from PULSE_PROP_media.role.
void NameSdlAudio(const char* name, const char* role) {
    setenv("SDL_AUDIO_DEVICE_APP_NAME", name, 0);
    setenv("SDL_AUDIO_DEVICE_STREAM_NAME", name, 0);
    setenv("SDL_AUDIO_DEVICE_STREAM_ROLE", role, 0);
    setenv("PULSE_PROP_media.role", role, 0);
}

std::uint32_t SdlDeviceFrames(std::uint32_t rate) {
    if (rate >= 32000)
        return 256;
    if (rate >= 16000)
        return 128;
    return 64;
}

std::uint32_t SdlLead(std::uint32_t rate, std::uint32_t deviceFrames) {
    return deviceFrames + rate * 3 / 100;
}

std::unique_ptr<AudioOut> OpenSdlAudio(const AudioFormat& format, std::string& error) {
    const bool valid = format.Rate > 0 && (format.Channels == 1 || format.Channels == 2) &&
                       (format.Bits == 8 || format.Bits == 16);
    if (!valid) {
        error = "the card asked for a sound format the host cannot play";
        return nullptr;
    }
    const SdlApi* sdl = LoadSdl(error);
    if (sdl == nullptr)
        return nullptr;
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = sdl->GetError();
        return nullptr;
    }
    auto audio = std::make_unique<SdlAudio>(*sdl, format);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.Rate);
    want.format = format.Bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = format.Channels;
    want.samples = static_cast<Uint16>(SdlDeviceFrames(format.Rate));
    want.callback = SdlAudio::Callback;
    want.userdata = audio.get();
    SDL_AudioSpec have{};
    audio->Device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio->Device == 0) {
        error = sdl->GetError();
        return nullptr; // the destructor gives the subsystem back
    }
    audio->Lead = SdlLead(format.Rate, have.samples);
    sdl->PauseAudioDevice(audio->Device, 0);
    return audio;
}
