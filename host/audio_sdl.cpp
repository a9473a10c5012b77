// Sound output on the host's sound device through SDL2. The program writes frames into a
// lock-free ring; the audio callback only copies them out, filling silence when the ring
// runs dry. The play position counts every frame the callback has handed to the device,
// silence included, so a card that paces itself by it never stalls.
#include "host/audio.h"
#include "host/ring.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace {

// Frames per device buffer: about 6 ms or less, so what is heard follows the song closely.
Uint16 DeviceFrames(std::uint32_t rate) {
    if (rate >= 32000)
        return 256;
    if (rate >= 16000)
        return 128;
    return 64;
}

struct SdlAudio : AudioOut {
    SDL_AudioDeviceID Device = 0;
    std::uint32_t FrameBytes;
    byte Silence;
    ByteRing Ring;
    std::atomic<std::uint64_t> Played{0};

    // Room for a quarter of a second: far more than a card keeps ahead of the play position.
    explicit SdlAudio(const AudioFormat& f)
        : FrameBytes(f.Channels * f.Bits / 8u), Silence(f.Bits == 8 ? 0x80 : 0),
          Ring(std::size_t{f.Rate} / 4 * f.Channels * f.Bits / 8u) {}

    ~SdlAudio() override {
        if (Device != 0)
            SDL_CloseAudioDevice(Device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void Callback(void* self, Uint8* stream, int len) {
        auto& a = *static_cast<SdlAudio*>(self);
        const auto want = static_cast<std::size_t>(len);
        const std::size_t got = a.Ring.Read(stream, want);
        std::memset(stream + got, a.Silence, want - got);
        a.Played.fetch_add(want / a.FrameBytes, std::memory_order_release);
    }

    std::uint64_t FramesPlayed() override { return Played.load(std::memory_order_acquire); }

    // Frames that do not fit are dropped: the card is then far ahead of what is heard.
    void Write(const void* frames, std::uint32_t count) override {
        Ring.Write(frames, std::size_t{count} * FrameBytes);
    }

    void SetPaused(bool paused) override { SDL_PauseAudioDevice(Device, paused ? 1 : 0); }
};

} // namespace

std::unique_ptr<AudioOut> OpenSdlAudio(const AudioFormat& format, std::string& error) {
    const bool valid = format.Rate > 0 && (format.Channels == 1 || format.Channels == 2) &&
                       (format.Bits == 8 || format.Bits == 16);
    if (!valid) {
        error = "the card asked for a sound format the host cannot play";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto audio = std::make_unique<SdlAudio>(format);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.Rate);
    want.format = format.Bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = format.Channels;
    want.samples = DeviceFrames(format.Rate);
    want.callback = SdlAudio::Callback;
    want.userdata = audio.get();
    SDL_AudioSpec have{};
    audio->Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio->Device == 0) {
        error = SDL_GetError();
        return nullptr; // the destructor gives the subsystem back
    }
    SDL_PauseAudioDevice(audio->Device, 0);
    return audio;
}
