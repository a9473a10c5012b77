// The Gravis Ultrasound (CardID 5): the samples live in the card's own memory (1 MiB), and
// the card's timer runs the song, one event per player tick, each mixing and writing that
// tick's frames: 16-bit stereo at 44,100 Hz, linearly interpolated. MixRate and
// MasterVolume do not apply.
//
// There is no hardware to probe, so any port, IRQ and DMA channel is accepted; the card
// "answers" when the host can open its sound output.
#include "music/device.h"

#include "music/mixer.h"
#include "music/player.h"
#include "music/voice.h"
#include "pc/host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t CardMemoryBytes = 1u << 20;
constexpr std::uint32_t BufferFrames = 1024;
constexpr byte IdleBPM = 125; // the timer's rate while no song sets one
// In real time the card starts a little behind its timer (or as far as its output asks), so
// that the host never waits for the frames of a tick that is just being mixed.
constexpr std::uint32_t StartLeadFrames = GUSMixRate / 100;

struct Block {
    std::uint32_t Offset, Length;
};

std::unique_ptr<AudioOut> Out;
// Zero-filled by calloc, which takes fresh pages from the system as they are: no run pays
// for clearing the megabyte, only for the pages its samples use. Taken when the first sample
// comes, so a start that loads nothing costs no megabyte.
struct FreeBytes {
    void operator()(std::int8_t* p) const { std::free(p); }
};
std::unique_ptr<std::int8_t, FreeBytes> CardMemory;
std::vector<Block> Used; // sorted by offset
PcEventId Timer = 0;
Ticks NextAt = 0;
std::uint64_t TimeCarry = 0;  // fractions of a timer pulse, x 2 x BPM
std::uint64_t FrameCarry = 0; // fractions of a frame, x 2 x BPM
std::uint64_t Written = 0;    // frames accounted for: sent to the host or skipped
std::int16_t Buffer[BufferFrames * 2];

void WriteFrames(std::uint32_t frames) {
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, BufferFrames);
        MixGUS(DSMVoices, DSMNumVoices, GUSMixRate, Buffer, n);
        // In real time the host plays on whether frames are there or not: frames wholly
        // behind its play position (after a stall of the program) are mixed, so the voices
        // move on, but not sent, so the sound never stays behind the song.
        const bool late = PcTimeMode() == TimeMode::Real && Written + n <= Out->FramesPlayed();
        if (!late)
            Out->Write(Buffer, n);
        Written += n;
        frames -= n;
    }
}

// One period of the card's timer: a player tick, then its frames. A tick lasts 5 / (2 x BPM)
// seconds; the remainders are carried, so time and frames stay exact over any length.
void TimerEvent(void*) {
    const bool playing = DSMMusicPlaying();
    if (playing && DSMGetMusicInfo()->BPM != 0)
        DSMPlayerTick();
    const byte bpm = playing && DSMGetMusicInfo()->BPM != 0 ? DSMGetMusicInfo()->BPM : IdleBPM;
    const std::uint64_t per = 2u * bpm;
    FrameCarry += 5ull * GUSMixRate;
    const auto frames = static_cast<std::uint32_t>(FrameCarry / per);
    FrameCarry -= frames * per;
    TimeCarry += 5ull * PitHz;
    const Ticks pulses = TimeCarry / per;
    TimeCarry -= pulses * per;
    WriteFrames(frames);
    NextAt += pulses;
    Timer = PcSchedule(NextAt, TimerEvent, nullptr);
}

std::int16_t GUSInit(const DSMCard&) {
    CardMemory.reset();
    Out = PcOpenAudio(AudioFormat{GUSMixRate, 2, 16});
    if (!Out)
        return 1;
    Used.clear();
    TimeCarry = 0;
    FrameCarry = 0;
    Written = 0;
    if (PcTimeMode() == TimeMode::Real) {
        // The output may want more ahead of its play position than the card's own lead.
        std::memset(Buffer, 0, sizeof Buffer);
        const std::uint32_t lead = std::max(StartLeadFrames, Out->WantedLead());
        for (std::uint32_t left = lead; left > 0;) {
            const std::uint32_t n = std::min(left, BufferFrames);
            Out->Write(Buffer, n);
            left -= n;
        }
        Written = lead;
    }
    NextAt = PcNow();
    Timer = PcSchedule(NextAt, TimerEvent, nullptr);
    return 0;
}

void GUSDone() {
    PcCancel(Timer);
    Out.reset();
    CardMemory.reset();
    Used.clear();
}

// First fit in the card's memory.
std::int16_t GUSAllocSampleData(DSMInst* Inst) {
    if (Inst->Length == 0 || Inst->Address == nullptr)
        return 0;
    if (Inst->Length > CardMemoryBytes)
        return 1;
    if (CardMemory == nullptr)
        CardMemory.reset(static_cast<std::int8_t*>(std::calloc(CardMemoryBytes, 1)));
    if (CardMemory == nullptr)
        return 1;
    std::uint32_t at = 0;
    auto next = Used.begin();
    for (; next != Used.end(); ++next) {
        if (next->Offset - at >= Inst->Length)
            break;
        at = next->Offset + next->Length;
    }
    if (next == Used.end() && CardMemoryBytes - at < Inst->Length)
        return 1;
    Used.insert(next, Block{at, Inst->Length});
    std::memcpy(CardMemory.get() + at, Inst->Address, Inst->Length);
    Inst->Address = CardMemory.get() + at;
    return 0;
}

void GUSFreeSampleData(DSMInst* Inst) {
    const auto it = std::find_if(Used.begin(), Used.end(), [&](const Block& b) {
        return CardMemory.get() + b.Offset == Inst->Address;
    });
    if (it != Used.end())
        Used.erase(it);
}

void GUSSetupVoices(word, word) {}

void GUSPoll() {}

} // namespace

const DSMDevice GUSAudioDevice = {
    "Gravis Ultrasound", GUSInit,           GUSDone,        2,
    GUSAllocSampleData,  GUSFreeSampleData, GUSSetupVoices, GUSPoll,
};
