// A front end that shows nothing and reads no keys, in virtual time: runs take as long as
// their computation and repeat exactly. A recorder can listen to the sound and look at every
// retrace.
#pragma once

#include "host/virtual/audio_virtual.h"
#include "pc/host.h"

#include <functional>

struct HeadlessHost : Host {
    AudioListener Listener;          // hears every sound output's frames, if set
    std::function<void()> OnRetrace; // called at every retrace start, if set

    TimeMode Mode() const override { return TimeMode::Virtual; }
    void Retrace() override;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
};
