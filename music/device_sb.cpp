// The Sound Blaster family (CardID 1-4): 8-bit unsigned output, mono for the Sound Blaster
// and the 2.01, stereo for the Pro and the 16 (the Pro's card runs at twice MixRate with the
// sides interleaved, so what reaches the host is the same: stereo frames at MixRate). The
// mixer reads the samples in main memory. The song runs only inside DSMPoll: each call mixes
// up to a short lead ahead of the card's play position, playing the player's ticks at the
// tick boundaries that fall inside what it mixes.
//
// There is no hardware to reset, so any port, IRQ and DMA channel is accepted; the card
// "answers" when the host can open its sound output. A MixRate below 4000 Hz (0 included)
// plays at 4000 Hz.
#include "music/device.h"

#include "music/mixer.h"
#include "music/player.h"
#include "music/voice.h"
#include "pc/host.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::uint32_t LowestRate = 4000;
constexpr std::uint32_t BufferFrames = 1024;

std::unique_ptr<AudioOut> Out;
std::uint32_t Rate = 0;
bool Stereo = false;
word MasterVolume = 16;
std::uint64_t Written = 0;    // frames handed to the host
std::uint32_t TickFrames = 0; // frames left before the next player tick
std::uint64_t TickCarry = 0;  // the fraction of a frame carried between ticks, x 2 x BPM
bool Running = false;         // the song was playing at the last mixed frame
byte Buffer[BufferFrames * 2];

// 20 ms, or more where the host asks for it.
std::uint32_t Lead() {
    return std::max(Rate / 50, Out->WantedLead());
}

// The player's tick falls due: play it and count the frames up to the next one. A tick lasts
// 5 / (2 x BPM) seconds; the remainder is carried, so the ticks stay exact over any length.
void PlayTick() {
    if (DSMGetMusicInfo()->BPM == 0) {
        TickFrames = BufferFrames; // a song without a tick rate stands still
        return;
    }
    DSMPlayerTick();
    const std::uint64_t per = 2u * std::uint64_t{DSMGetMusicInfo()->BPM};
    TickCarry += 5ull * Rate;
    TickFrames = static_cast<std::uint32_t>(TickCarry / per);
    TickCarry -= TickFrames * per;
}

std::int16_t SBInit(const DSMCard& Card) {
    Rate = std::max<std::uint32_t>(Card.MixRate, LowestRate);
    Stereo = Card.CardID == 3 || Card.CardID == 4;
    Out = PcOpenAudio(AudioFormat{Rate, static_cast<std::uint8_t>(Stereo ? 2 : 1), 8});
    if (!Out)
        return 1;
    Written = 0;
    TickFrames = 0;
    TickCarry = 0;
    Running = false;
    MasterVolume = 16;
    return 0;
}

void SBDone() {
    Out.reset();
}

std::int16_t SBAllocSampleData(DSMInst*) {
    return 0; // the mixer reads the data where the loader keeps it
}

void SBFreeSampleData(DSMInst*) {}

void SBSetupVoices(word, word Master) {
    MasterVolume = Master;
}

void SBPoll() {
    if (!Out)
        return;
    const std::uint64_t played = Out->FramesPlayed();
    // In real time the host plays on whether frames are there or not, as a card's DMA does:
    // frames that would start behind the play position are not made, so the sound never
    // falls behind the song. In virtual time every frame is made (recordings keep them all).
    if (PcTimeMode() == TimeMode::Real && Written < played)
        Written = played;
    // The lead counts from where the output will stand when the host's clock reaches the
    // PC's: a host that lets the PC run ahead of its clock gets the frames of that stretch as
    // the PC's time passes, not all at its start, so the song moves with the PC's time.
    const std::uint64_t target = played + PcFramesAhead(Rate) + Lead();
    while (Written < target) {
        const bool playing = DSMMusicPlaying();
        if (playing && !Running) {
            TickFrames = 0; // the first tick plays at once
            TickCarry = 0;
        }
        Running = playing;
        if (playing && TickFrames == 0)
            PlayTick();
        std::uint64_t n = std::min<std::uint64_t>(target - Written, BufferFrames);
        if (Running && TickFrames > 0)
            n = std::min<std::uint64_t>(n, TickFrames);
        const auto frames = static_cast<std::uint32_t>(n);
        MixSB(DSMVoices, DSMNumVoices, Rate, Stereo, MasterVolume, Buffer, frames);
        Out->Write(Buffer, frames);
        Written += frames;
        if (Running)
            TickFrames -= std::min(TickFrames, frames);
    }
}

} // namespace

const DSMDevice SBAudioDevice = {
    "Sound Blaster", SBInit, SBDone, 1, SBAllocSampleData, SBFreeSampleData, SBSetupVoices, SBPoll,
};
