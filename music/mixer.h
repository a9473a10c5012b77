// The mixer: turns the voices into PCM for the sound cards, a block of frames at a time: each
// heard voice's values for the block (the Sound Blaster's nearest bytes, the Gravis
// Ultrasound's interpolated values), then their sums per frame, converted to the card's output.
//
// Samples are signed 8-bit. A looped sample repeats LoopStart..LoopEnd, carrying overshoot
// into the loop; a loop with LoopStart >= LoopEnd or LoopEnd > Length plays as one-shot.
// Nothing outside [Address, Address + Length) is ever read.
#pragma once

#include "music/voice.h"

#include <cstdint>

// The Sound Blaster models: 8-bit unsigned, mono or stereo interleaved, nearest sample.
// MasterVolume amplifies the mix (values below 16 count as 16) and the result is clipped.
// At MasterVolume 16 eight voices at full volume and full scale just reach full output;
// each step of 16 adds that much again, so a 4-8 channel song at the usual 32-64 is loud
// and clips only on rare peaks. Surround (balance above 0x80) plays left at full level and
// right phase-inverted.
void MixSB(DSMVoice* Voices, int Count, std::uint32_t Rate, bool Stereo, word MasterVolume,
           byte* Out, std::uint32_t Frames);

// The Gravis Ultrasound: 16-bit signed stereo, linear interpolation, fixed headroom (a voice
// at full volume and full scale reaches a quarter of full output; the sum is clipped).
// Surround counts as centre.
void MixGUS(DSMVoice* Voices, int Count, std::uint32_t Rate, std::int16_t* Out,
            std::uint32_t Frames);

inline constexpr std::uint32_t GUSMixRate = 44100;

// The same with a given set of the mixer's loops instead of the one chosen for the run, so
// that the sets can be compared.
struct MixKernels;
void MixSBWith(const MixKernels& Kernels, DSMVoice* Voices, int Count, std::uint32_t Rate,
               bool Stereo, word MasterVolume, byte* Out, std::uint32_t Frames);
void MixGUSWith(const MixKernels& Kernels, DSMVoice* Voices, int Count, std::uint32_t Rate,
                std::int16_t* Out, std::uint32_t Frames);
