/*
 * Passes retraces and sound to whatever is attached; without OnRetrace a retrace does nothing.
 */
#include "host/sound/headless.h"

void HeadlessHost::Retrace() {
    if (OnRetrace)
        OnRetrace();
}

std::unique_ptr<AudioOut> HeadlessHost::OpenAudio(const AudioFormat& format) {
    return OpenVirtualAudio(format, Listener);
}
