// The host's sound outputs for the PC's sound cards.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <memory>
#include <string>

// Plays on the host's sound device through SDL2, at the card's own rate and format, with a
// small buffer. Returns nullptr, and the reason SDL gave in error, when the device cannot be
// opened.
std::unique_ptr<AudioOut> OpenSdlAudio(const AudioFormat& format, std::string& error);

// The name and role under which the sound system lists the program's sound (PulseAudio's
// application and stream name, and its media role: "game", "music"...), for every SDL device
// opened after it. Settings of the user's own in SDL's environment variables stand.
void NameSdlAudio(const char* name, const char* role);

// Frames per buffer the SDL device is asked for at a rate: 64 below 16,000 Hz, 128 below
// 32,000 Hz, 256 from there on: 8 ms at 8,000, 16,000 and 32,000 Hz and less at the rates
// between and above them, so what is heard follows the song closely.
std::uint32_t SdlDeviceFrames(std::uint32_t rate);

// Frames the SDL output wants queued ahead of its play position (AudioOut::WantedLead) when
// its device takes deviceFrames at a time. The device takes a whole buffer at once and counts
// it played as it takes it, so right after a card's top-up the next buffer may go at once; and
// a card tops up only now and then (the Sound Blaster 70 times a second), later on a busy
// machine. A buffer and 30 ms more leave frames for a top-up that comes 15 ms late.
std::uint32_t SdlLead(std::uint32_t rate, std::uint32_t deviceFrames);

// What a sound server is asked to keep queued of the program's stream, in ms (PulseAudio's
// PULSE_LATENCY_MSEC, unless the user set one): a frame the SDL device has taken is heard
// about a device buffer and this much later.
inline constexpr std::uint32_t SoundServerRoomMs = 20;
