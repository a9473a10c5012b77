// The Sound Blaster models: 8-bit unsigned, nearest sample, one pass per voice into an int32
// sum per side, then one conversion pass.
#include "music/mixer.h"

#include "music/mixer_voice.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t BlockFrames = 1024;

// One voice into Acc (Channels int32 per frame).
template <int Channels>
void AddVoice(DSMVoice& Voice, std::int32_t* Acc, std::uint32_t Frames, std::uint32_t Rate) {
    const MixGains g = VoiceGains(Voice, Channels, false);
    WalkVoice<false>(
        Voice, Frames, Rate, g.Left != 0 || g.Right != 0,
        [&](const MixRun& run) {
            std::int32_t* a = Acc + run.First * Channels;
            for (std::uint32_t i = 0; i < run.Count; ++i, run.Pos += run.Step) {
                const std::int32_t s = run.Data[run.Pos >> 32];
                a[i * Channels] += s * g.Left;
                if constexpr (Channels == 2)
                    a[i * 2 + 1] += s * g.Right;
            }
        },
        [](std::uint32_t, std::int32_t) {});
}

} // namespace

void MixSB(DSMVoice* Voices, int Count, std::uint32_t Rate, bool Stereo, word MasterVolume,
           byte* Out, std::uint32_t Frames) {
    const std::int64_t amp = std::max<word>(MasterVolume, 16);
    const std::uint32_t channels = Stereo ? 2 : 1;
    std::int32_t acc[BlockFrames * 2];
    while (Frames > 0) {
        const std::uint32_t n = std::min(Frames, BlockFrames);
        std::memset(acc, 0, sizeof(std::int32_t) * n * channels);
        for (int v = 0; v < Count; ++v) {
            if (Stereo)
                AddVoice<2>(Voices[v], acc, n, Rate);
            else
                AddVoice<1>(Voices[v], acc, n, Rate);
        }
        for (std::uint32_t i = 0; i < n * channels; ++i) {
            const std::int64_t s = std::clamp<std::int64_t>((acc[i] * amp) >> 19, -128, 127);
            Out[i] = static_cast<byte>(s + 128);
        }
        Out += n * channels;
        Frames -= n;
    }
}
