#include "host/web/web_host.h"

#include "host/portable/catch_up_audio.h"
#include "host/portable/display_rgb.h"
#include "host/portable/terminal_cp437.h"
#include "host/virtual/audio_virtual.h"
#include "host/web/page.h"
#include "pc/bios_keys.h"
#include "pc/pc.h"

#include <emscripten.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int TextCells = ConsoleColumns * ConsoleRows;
// A program that never waits (virtual time, or a machine too slow for real time) still lets
// the page draw and take keys this often.
constexpr double TurnEveryMs = 40;
constexpr unsigned PausedTurnMs = 50;
// A wait shorter than this lets the PC run that far ahead of the page's clock instead of
// sleeping: a turn of the browser unwinds and rewinds the program's whole stack. The music's
// timer and the retrace both tick 70 times a second, at phases that drift apart; the nearer
// of the two is at most half a retrace (7.1 ms) from the other, so with 8 ms the PC wakes
// once a retrace and runs the other event up to that early, and never two retraces at once
// (each would be a picture of its own). While the picture stands still the PC runs up to
// StillAheadMs ahead: nothing shows it, and the card mixes from the output's own play
// position with a lead of 150 ms (web_audio.cpp), so the sound does not notice; a change of
// the picture reaches the page early by at most that, and the page holds each picture until
// the sound mixed with it is heard (page/pictures.js).
constexpr double AheadMs = 8;
constexpr double StillAheadMs = 30;
// A sleep after which the page's clock has gone on this much further than the sound's: the
// browser froze the page (as it does with a tab in the background), its sound with it.
constexpr double FrozenMs = 500;

// The card's output in the page, silent until the run goes live.
struct PageCatchUp : CatchUpAudio {
    WebHost& Owner;
    PageCatchUp(std::unique_ptr<AudioOut> page, const AudioFormat& format, WebHost& owner)
        : CatchUpAudio(std::move(page), format, !owner.Live), Owner(owner) {
        Owner.CatchUp = this;
    }
    ~PageCatchUp() override {
        if (Owner.CatchUp == this)
            Owner.CatchUp = nullptr;
    }
};

// The display's state as it affects the picture: the mode, then the frame and the DAC, or
// the text cells.
void Snapshot(std::vector<std::uint8_t>& out) {
    const byte mode = BiosVideoMode();
    if (mode == 0x13) {
        const std::size_t frame = std::size_t{DisplayWidth} * DisplayHeight;
        out.resize(1 + frame + 768);
        std::memcpy(out.data() + 1, MK_FP(0xA000, 0), frame);
        std::memcpy(out.data() + 1 + frame, PcDac(), 768);
    } else {
        out.resize(1 + TextCells * 2);
        std::memcpy(out.data() + 1, MK_FP(0xB800, 0), TextCells * 2);
    }
    out[0] = mode;
}

// The frame and the DAC's colours as the display shows them (as in every other picture the
// hosts make); the page looks them up.
void ShowFrame() {
    std::uint8_t rgb[768];
    DacToRgb(PcDac(), rgb);
    WebPageShowFrame(MK_FP(0xA000, 0), rgb);
}

void ShowText() {
    static std::uint32_t characters[TextCells];
    static std::uint8_t attributes[TextCells];
    const byte* cells = MK_FP(0xB800, 0);
    for (int i = 0; i < TextCells; i++) {
        characters[i] = Cp437ToUnicode(cells[2 * i]);
        attributes[i] = cells[2 * i + 1];
    }
    WebPageShowText(characters, attributes);
}

// The browser's turn: the program sleeps for ms (unwinding its stack) and the page counts
// how often it woke.
void Nap(unsigned ms) {
    emscripten_sleep(ms);
    WebPageWoke();
}

// The sound's clock: ms the output has played, or -1 without an output.
double HeardMs(const WebHost& host) {
    if (host.Audio == nullptr || host.CatchUp == nullptr)
        return -1;
    return static_cast<double>(host.Audio->FramesPlayed()) * 1000.0 / host.CatchUp->Format.Rate;
}

// The browser's turn, in a sleep of ms. False when the page was frozen meanwhile: the sound
// stood still, so the PC's time goes on from where it stands, as the song goes on from where
// it was heard, and the time the page stood never happened for either.
bool TakeTurn(WebHost& host, unsigned ms) {
    const double asleep = emscripten_get_now();
    const double heard = host.Live && PcTimeMode() == TimeMode::Real ? HeardMs(host) : -1;
    Nap(ms);
    host.LastTurn = emscripten_get_now();
    if (heard < 0 || (host.LastTurn - asleep) - (HeardMs(host) - heard) <= FrozenMs)
        return true;
    PcSetTimeMode(TimeMode::Virtual);
    PcSetTimeMode(TimeMode::Real);
    return false;
}

// The sound stops first and starts last, so the card finds its position where it was.
void SetPaused(WebHost& host, bool paused) {
    if (paused && host.Audio != nullptr)
        host.Audio->SetPaused(true);
    PcSetPaused(paused);
    if (!paused && host.Audio != nullptr)
        host.Audio->SetPaused(false);
}

// A stop, or a seek: the page runs the demo again from power-on to the new moment, so this
// run ends as a signal would end it, without credits.
void FollowStop(PageControl control) {
    if (control == PageControl::Stop)
        PcRequestQuit();
    else if (control == PageControl::Seek && !PcQuitRequested())
        PcRequestInterrupt(PcRestart);
}

// What the page asks: a pause waits here, at a retrace, with the picture as it stands and
// the page's turn every so often; a stop is a person's normal end, as Esc in the window.
void FollowPage(WebHost& host) {
    PageControl control = WebPageControl();
    if (control == PageControl::Pause) {
        SetPaused(host, true);
        while ((control = WebPageControl()) == PageControl::Pause)
            Nap(PausedTurnMs);
        SetPaused(host, false);
        host.LastTurn = emscripten_get_now();
    }
    FollowStop(control);
}

// The page's turn, when the program has not given it one for a while.
void GiveTurn(WebHost& host) {
    if (emscripten_get_now() - host.LastTurn >= TurnEveryMs)
        TakeTurn(host, 0);
}

void GoLive(WebHost& host) {
    host.Live = true;
    if (host.Time == TimeMode::Real)
        PcSetTimeMode(TimeMode::Real);
    if (host.CatchUp != nullptr)
        host.CatchUp->GoLive(false);
    host.LastTurn = emscripten_get_now();
}

} // namespace

WebHost::WebHost(TimeMode time) : Time(time), LastTurn(emscripten_get_now()) {}

void WebPresent(WebHost& host, bool now) {
    // The page shows a new picture once per frame of its own; a change waits for the next.
    if (!now && !WebPageWantsPicture()) {
        host.Still = false;
        return;
    }
    static std::vector<std::uint8_t> state;
    Snapshot(state);
    host.Still = state == host.Shown;
    if (host.Still)
        return;
    host.Shown.swap(state);
    if (BiosVideoMode() == 0x13)
        ShowFrame();
    else
        ShowText();
}

void WebHost::Retrace() {
    if (!Live) {
        if (PcNow() < StartAt || Scene < StartScene) {
            FollowStop(WebPageControl()); // a pause waits for the moment it was asked at
            GiveTurn(*this);
            return;
        }
        GoLive(*this);
        WebPresent(*this, true);
    }
    WebPageAt(PcMilliseconds(PcNow()));
    FollowPage(*this);
    WebPresent(*this, false);
    GiveTurn(*this);
}

void WebHost::ModeChanged(byte) {
    Cursor = ConsoleCursor{}; // setting a mode puts the cursor at the top left
}

bool WebHost::PollKey(word& key) {
    const int k = WebPagePollKey();
    if (k < 0)
        return false;
    key = (k & PageTypedKey) != 0 ? BiosKeyForAscii(static_cast<byte>(k)) : static_cast<word>(k);
    return true;
}

std::unique_ptr<AudioOut> WebHost::OpenAudio(const AudioFormat& format) {
    if (Time == TimeMode::Virtual)
        return OpenVirtualAudio(format, nullptr); // faster than real time: nothing to hear
    std::unique_ptr<AudioOut> page = OpenPageAudio(*this, format);
    if (!page)
        return nullptr;
    return std::make_unique<PageCatchUp>(std::move(page), format, *this);
}

void WebHost::SleepUntil(std::chrono::steady_clock::time_point until) {
    for (;;) {
        const auto left = until - std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(left).count();
        if (ms < (Still ? StillAheadMs : AheadMs))
            return;
        if (!TakeTurn(*this, static_cast<unsigned>(std::ceil(ms))))
            return;
    }
}

void WebConsoleWrite(WebHost& host, const byte* bytes, std::size_t count) {
    if (BiosVideoMode() == 0x03)
        ConsoleWrite(host.Cursor, bytes, count);
}
