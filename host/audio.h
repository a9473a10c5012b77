// The host's sound outputs for the PC's sound cards.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <functional>
#include <memory>

// Plays on the host's sound device through SDL2, at the card's own rate and format, with a
// small buffer. Returns nullptr when the device cannot be opened.
std::unique_ptr<AudioOut> OpenSdlAudio(const AudioFormat& format);

// An output paced by the PC's virtual clock: the play position is the PC's time at the
// format's rate. Every frame written is handed to the listener (a recorder), or dropped when
// there is none.
using AudioListener =
    std::function<void(const AudioFormat& format, const void* frames, std::uint32_t count)>;
std::unique_ptr<AudioOut> OpenVirtualAudio(const AudioFormat& format, AudioListener listener);
