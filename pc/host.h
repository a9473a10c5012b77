// The narrow interface between the emulated PC and whatever shows it to a person: a window,
// a terminal, a recorder, or nothing at all.
#pragma once

#include "pc/pc.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

// One sound output opened by a sound card. Samples are little-endian PCM, interleaved
// when there are two channels; 8-bit data is unsigned (0x80 silence), 16-bit signed.
struct AudioFormat {
    std::uint32_t Rate;    // sample frames per second
    std::uint8_t Channels; // 1 or 2
    std::uint8_t Bits;     // 8 or 16
    bool operator==(const AudioFormat&) const = default;
};

// Bytes in one sample frame: a sample for each channel.
constexpr std::size_t BytesPerFrame(const AudioFormat& f) {
    return std::size_t{f.Channels} * (f.Bits / 8u);
}

// The byte silence is made of: 0x80 for unsigned 8-bit samples, 0 for signed 16-bit ones.
constexpr std::uint8_t SilenceByte(const AudioFormat& f) {
    return f.Bits == 8 ? 0x80 : 0x00;
}

struct AudioOut {
    virtual ~AudioOut() = default;
    // Sample frames the listener has taken so far: the card's play position. In virtual time
    // it follows the PC's clock at the output's rate.
    virtual std::uint64_t FramesPlayed() = 0;
    // Queues frames behind what was written before. Called from the program's thread only.
    virtual void Write(const void* frames, std::uint32_t count) = 0;
    // A paused output plays nothing and its play position stands still.
    virtual void SetPaused(bool /*paused*/) {}
    // While paused: drops the frames written and not played yet, so that an output used
    // again starts with what is written next.
    virtual void Discard() {}
    // Frames the output wants queued ahead of its play position: more than a card's own short
    // lead where the frames reach the listener late and unevenly (a browser page, whose
    // program runs between the page's other work).
    virtual std::uint32_t WantedLead() const { return 0; }
};

struct Host {
    virtual ~Host() = default;
    virtual TimeMode Mode() const = 0;
    // Called at the start of every vertical retrace (70 times a second of PC time).
    virtual void Retrace() {}
    // Called after BiosSetMode.
    virtual void ModeChanged(byte /*mode*/) {}
    // A key waiting at the host, as a BIOS key code (scan << 8 | ASCII).
    virtual bool PollKey(word& /*key*/) { return false; }
    // Opens the host's side of a sound card, or returns nullptr when it cannot.
    virtual std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& /*format*/) { return nullptr; }
    // In real time, waits until the host's steady clock reaches until. The thread sleeps; a
    // host that must hand control back while the program waits (a browser page) overrides it.
    virtual void SleepUntil(std::chrono::steady_clock::time_point until);
};
