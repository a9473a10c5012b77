// The host's sound outputs for the PC's sound cards.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Plays on the host's sound device through SDL2, at the card's own rate and format, with a
// small buffer. Returns nullptr, and the reason SDL gave in error, when the device cannot be
// opened.
std::unique_ptr<AudioOut> OpenSdlAudio(const AudioFormat& format, std::string& error);

// An output paced by the PC's virtual clock: the play position is the PC's time at the
// format's rate. Every frame written is handed to the listener (a recorder), or dropped when
// there is none.
using AudioListener =
    std::function<void(const AudioFormat& format, const void* frames, std::uint32_t count)>;
std::unique_ptr<AudioOut> OpenVirtualAudio(const AudioFormat& format, AudioListener listener);
