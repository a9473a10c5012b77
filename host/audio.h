// The host's sound outputs for the PC's sound cards.
#pragma once

#include "pc/host.h"

#include <memory>
#include <string>

// Plays on the host's sound device through SDL2, at the card's own rate and format, with a
// small buffer. Returns nullptr, and the reason SDL gave in error, when the device cannot be
// opened.
std::unique_ptr<AudioOut> OpenSdlAudio(const AudioFormat& format, std::string& error);
