// The browser page as the PC's host: the display drawn into the page's canvas (the 320 x 200
// picture through the DAC, or the text screen), keys from the page, the sound cards through
// an AudioWorklet with their play position taken from what the output has played. Every wait
// hands control back to the browser, so the page stays responsive and an idle program costs
// no CPU. At each retrace the page may pause the program or ask it to stop.
#pragma once

#include "host/portable/run_start.h"
#include "host/portable/text_console.h"
#include "pc/host.h"

#include <cstdint>
#include <vector>

struct CatchUpAudio;

struct WebHost : Host {
    TimeMode Time = TimeMode::Real; // the mode asked for, from the start on
    // A run shown from a later moment catches up on the PC's time before it in virtual time,
    // unseen and unheard, until it reaches its start.
    RunProgress Run;
    CatchUpAudio* CatchUp = nullptr; // the sound card's output while one is open
    double LastTurn = 0;             // ms on the page's clock when the browser last had its turn
    std::vector<std::uint8_t> Shown; // the display's state last drawn
    bool Still = false;              // the last retrace found the picture as drawn
    ConsoleCursor Cursor;            // where standard output goes on the text screen
    AudioOut* Audio = nullptr;       // the sound card's output while one is open

    explicit WebHost(TimeMode time);

    TimeMode Mode() const override { return Run.ReachedStart ? Time : TimeMode::Virtual; }
    void Retrace() override;
    void ModeChanged(byte mode) override;
    bool PollKey(word& key) override;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
    void SleepUntil(std::chrono::steady_clock::time_point until) override;
};

// Draws the display in the page unless the page shows it already. Unless now is set, a change
// waits until the page has shown a frame of its own since the last picture.
void WebPresent(WebHost& host, bool now);

// The program wrote bytes to standard output: in the text mode they go onto the screen.
void WebConsoleWrite(WebHost& host, const byte* bytes, std::size_t count);

// Sound through the page's audio output; nullptr when the page has no sound. The output
// makes itself host.Audio while it is open.
std::unique_ptr<AudioOut> OpenPageAudio(WebHost& host, const AudioFormat& format);
