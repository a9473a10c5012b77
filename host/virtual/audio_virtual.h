// Sound output paced by the PC's virtual clock, for hosts that play on no device.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <functional>
#include <memory>

// An output paced by the PC's virtual clock: the play position is the PC's time at the
// format's rate. Every frame written is handed to the listener (a recorder), or dropped when
// there is none.
using AudioListener =
    std::function<void(const AudioFormat& format, const void* frames, std::uint32_t count)>;
std::unique_ptr<AudioOut> OpenVirtualAudio(const AudioFormat& format, AudioListener listener);
