#include "tests/support/test_host.h"

#include "host/virtual/audio_virtual.h"

bool TestHost::PollKey(word& key) {
    if (Keys.empty())
        return false;
    key = Keys.front();
    Keys.pop_front();
    return true;
}

std::unique_ptr<AudioOut> TestHost::OpenAudio(const AudioFormat& format) {
    if (NoAudio)
        return nullptr;
    return OpenVirtualAudio(format, [this](const AudioFormat& f, const void* frames,
                                           std::uint32_t count) {
        if (Listener)
            Listener(f, frames, count);
        if (!KeepAudio)
            return;
        auto bytes = static_cast<const std::uint8_t*>(frames);
        Audio.insert(Audio.end(), bytes, bytes + std::size_t{count} * f.Channels * (f.Bits / 8));
    });
}
