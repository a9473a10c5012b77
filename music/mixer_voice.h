// What the two mixers share: a voice's gains, and the walk through its sample in runs of
// frames that need no checks.
#pragma once

#include "music/voice.h"

#include <algorithm>
#include <cstdint>

inline constexpr int MixFullLevel = 64; // a side's level at full; volumes are 0-64 too

struct MixGains {
    std::int32_t Left, Right; // volume x side level, 0-4096 (negative: phase-inverted)
};

inline MixGains VoiceGains(const DSMVoice& Voice, int Channels, bool SurroundAsCentre) {
    const std::int32_t vol = std::min<std::int32_t>(Voice.Volume, 64);
    const std::int32_t bal = Voice.Balance;
    if (Channels == 1)
        return {vol * MixFullLevel, 0};
    if (bal > 0x80)
        return {vol * MixFullLevel, SurroundAsCentre ? vol * MixFullLevel : -vol * MixFullLevel};
    if (bal <= 0x40)
        return {vol * MixFullLevel, vol * bal};
    return {vol * (0x80 - bal), vol * MixFullLevel};
}

// A voice's step at its last period and rate, kept from block to block so that the division
// that makes it is done only when the pitch changes.
struct MixStep {
    std::uint64_t PeriodTimesRate = 0; // 0: none yet
    std::uint64_t Step = 0;
};

inline std::uint64_t StepOf(MixStep& Cache, word Period, std::uint32_t Rate) {
    const std::uint64_t key = std::uint64_t{Period} * Rate;
    if (Cache.PeriodTimesRate != key) {
        Cache.PeriodTimesRate = key;
        Cache.Step = (std::uint64_t{DSMPeriodClock} << 32) / key;
    }
    return Cache.Step;
}

// A run of frames for a mixer: Count frames from output frame First, starting at Pos (32.32
// fixed point, moved past them) and Step apart, whose bytes, and when interpolating the
// bytes after them, all lie before the sample's span ends. Length is the sample's size in
// memory, which grouped loops may read ahead within.
struct MixRun {
    const std::int8_t* Data;
    std::uint32_t Length;
    std::uint64_t& Pos;
    std::uint64_t Step;
    std::uint32_t First, Count;
};

// Walks a voice through `frames` output frames at `rate`, as the card moves through the sample: up
// to the span's end, then from the loop start again when looped, or silence. The frames come as
// runs, run(MixRun), and, when interpolating, as single frames on the span's last byte, whose next
// byte is the loop start or silence: edge(frame, value) with value = byte x 128 + (next - byte) x
// the fraction's top 7 bits. When nothing is heard (heard false) the position moves in one step to
// where frame by frame would leave it, and no frame is given. A voice that cannot sound (stopped,
// without a sample or a period) stays as it is. cache holds the voice's step. Returns the frames
// walked: fewer than frames when a one-shot sample ends, 0 when nothing is heard.
template <bool Interpolate, typename Run, typename Edge>
std::uint32_t WalkVoice(DSMVoice& voice, MixStep& cache, std::uint32_t frames, std::uint32_t rate,
                        bool heard, Run&& run, Edge&& edge) {
    if (!voice.Playing || voice.Inst == nullptr || voice.Inst->Address == nullptr ||
        voice.Period == 0 || rate == 0)
        return 0;
    const DSMInst& inst = *voice.Inst;
    const bool looped = (inst.Flags & DSMInstLooped) != 0 && inst.LoopStart < inst.LoopEnd &&
                        inst.LoopEnd <= inst.Length;
    const std::uint32_t spanStart = looped ? inst.LoopStart : 0;
    const std::uint32_t spanEnd = looped ? inst.LoopEnd : inst.Length;
    const std::uint64_t step = StepOf(cache, voice.Period, rate);
    const std::uint64_t end = std::uint64_t{spanEnd} << 32;
    const std::uint64_t loopStart = std::uint64_t{spanStart} << 32;
    const std::uint64_t loopLength = std::uint64_t{spanEnd - spanStart} << 32;
    std::uint64_t pos = (std::uint64_t{voice.Position} << 32) | voice.Fraction;

    // Past the end: back into the loop, or the voice falls silent.
    const auto wrap = [&] {
        if (pos < end)
            return true;
        if (!looped) {
            voice.Playing = false;
            return false;
        }
        pos = loopStart + (pos - end) % loopLength;
        return true;
    };
    const auto keep = [&] {
        voice.Position = static_cast<std::uint32_t>(pos >> 32);
        voice.Fraction = static_cast<std::uint32_t>(pos);
    };
    if (!heard) {
        // A one-shot stops on the first frame at or past its end.
        if (wrap()) {
            const std::uint64_t ahead = end - pos;
            const std::uint64_t walked =
                looped ? frames : std::min<std::uint64_t>((ahead + step - 1) / step, frames);
            const std::uint64_t move = step * walked;
            pos = move < ahead || !looped ? pos + move : loopStart + (move - ahead) % loopLength;
            wrap();
        }
        keep();
        return 0;
    }
    const std::int8_t* data = inst.Address;
    std::uint32_t done = 0;
    while (done < frames && wrap()) {
        const auto idx = static_cast<std::uint32_t>(pos >> 32);
        if (Interpolate && idx + 1 >= spanEnd) {
            const std::int32_t s0 = data[idx];
            const std::int32_t s1 = looped ? data[spanStart] : 0;
            const auto f = static_cast<std::int32_t>((pos >> 25) & 0x7F);
            edge(done, s0 * 128 + (s1 - s0) * f);
            pos += step;
            ++done;
            continue;
        }
        // The frames before the limit; the rest of the block when its last frame is before it,
        // as in most runs, which needs no division.
        const std::uint64_t limit = std::uint64_t{Interpolate ? spanEnd - 1 : spanEnd} << 32;
        const std::uint32_t rest = frames - done;
        std::uint64_t last = 0;
        const bool fits =
            !__builtin_mul_overflow(std::uint64_t{rest - 1}, step, &last) && last < limit - pos;
        const auto n = fits ? rest
                            : static_cast<std::uint32_t>(
                                  std::min<std::uint64_t>((limit - pos + step - 1) / step, rest));
        run(MixRun{data, inst.Length, pos, step, done, n});
        done += n;
    }
    if (voice.Playing)
        wrap();
    keep();
    return done;
}
