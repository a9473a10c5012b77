// Loads a module from the fuzz input and plays a few thousand player ticks of it through the
// Sound Blaster Pro's stereo mixer in virtual time, mixing the same voices through the
// Gravis Ultrasound's interpolating mixer as it goes. Nothing may read outside a sample or
// a pattern, whatever the file holds.
#include "music/kit.h"
#include "music/loader.h"
#include "music/mixer.h"
#include "music/voice.h"
#include "pc/host.h"

#include <cstdio>

namespace {

// The card's output, paced by the PC's clock and thrown away.
struct Discard : AudioOut {
    std::uint32_t Rate;
    explicit Discard(std::uint32_t rate) : Rate(rate) {}
    std::uint64_t FramesPlayed() override { return PcNow() * Rate / PitHz; }
    void Write(const void*, std::uint32_t) override {}
};

struct FuzzHost : Host {
    TimeMode Mode() const override { return TimeMode::Virtual; }
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override {
        return std::make_unique<Discard>(format.Rate);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzHost host;
    PcPowerOn(host);
    DSMCard card{};
    card.CardID = 3;
    card.MixRate = 8000;
    if (DSMInit(&card) != 0)
        return 0;
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    DSM* module = f != nullptr && size > 0 ? DSMLoadFrom(f, 0) : nullptr;
    if (f != nullptr)
        std::fclose(f);
    if (module != nullptr) {
        DSMSetupVoices(module->Song.NumChannels, module->Song.MasterVolume);
        DSMPlayMusic(module);
        std::int16_t gus[64 * 2];
        // 30 seconds at 70 polls a second: up to about 3,000 ticks at the fastest rate.
        for (int poll = 1; poll <= 30 * 70; ++poll) {
            PcIdleUntil(Ticks{PitHz} * poll / 70);
            DSMPoll();
            MixGUS(DSMVoices, DSMNumVoices, GUSMixRate, gus, 64);
        }
        DSMStopMusic();
        DSMFree(module);
    }
    DSMDone();
    return 0;
}
