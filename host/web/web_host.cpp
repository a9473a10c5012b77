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
// StillAheadMs ahead, HeardStillAheadMs while a card plays: nothing shows it. A card mixes
// from its output's play position as of the PC's time (PcFramesAhead), a lead of 150 ms
// ahead of it (web_audio.cpp), so what it mixes keeps step with the PC and the output holds
// as much at every wake as it would without the run ahead; a change of the picture reaches
// the page early by at most that, and the page holds each picture until the sound mixed with
// it is heard (page/pictures.js). Without a card a picture shows at once: only a short run
// ahead keeps a cut near its time.
constexpr double AheadMs = 8;
constexpr double StillAheadMs = 30;
constexpr double HeardStillAheadMs = 140;
// A sleep after which the page's clock has gone on this much further than the sound's: the
// browser froze the page (as it does with a tab in the background), its sound with it.
constexpr double FrozenMs = 500;

// The text screen as the page takes it.
std::uint32_t TextCharacters[TextCells];
std::uint8_t TextAttributes[TextCells];

// The card's output in the page, silent until the run reaches its start.
struct PageCatchUp : CatchUpAudio {
    WebHost& Owner;
    PageCatchUp(std::unique_ptr<AudioOut> page, const AudioFormat& format, WebHost& owner)
        : CatchUpAudio(std::move(page), format, !owner.Run.ReachedStart), Owner(owner) {
        Owner.CatchUp = this;
    }
    ~PageCatchUp() override {
        if (Owner.CatchUp == this)
            Owner.CatchUp = nullptr;
    }
};

// The frame and the DAC's colours as the display shows them (as in every other picture the
// hosts make); the page looks them up.
void ShowFrame() {
    std::uint8_t rgb[768];
    DacToRgb(PcDac(), rgb);
    WebPageShowFrame(MK_FP(0xA000, 0), rgb);
}

void ShowText() {
    const byte* cells = MK_FP(0xB800, 0);
    for (int i = 0; i < TextCells; i++) {
        TextCharacters[i] = Cp437ToUnicode(cells[2 * i]);
        TextAttributes[i] = cells[2 * i + 1];
    }
    WebPageShowText(TextCharacters, TextAttributes);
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
    const double heard =
        host.Run.ReachedStart && PcTimeMode() == TimeMode::Real ? HeardMs(host) : -1;
    WebPageSleep(ms); // unwinding the program's stack; what the person asks ends it early
    host.LastTurn = emscripten_get_now();
    if (heard < 0 || (host.LastTurn - asleep) - (HeardMs(host) - heard) <= FrozenMs)
        return true;
    PcSetTimeMode(TimeMode::Virtual);
    PcSetTimeMode(TimeMode::Real);
    return false;
}

// A stop, or a seek: the page runs the demo again from power-on to the new moment, so this
// run ends as a signal would end it, without credits.
void FollowStop(PageControl control) {
    if (control == PageControl::Stop)
        PcRequestQuit();
    else if (control == PageControl::Seek && !PcQuitRequested())
        PcRequestRestart();
}

// What the page asks: a pause waits here, at a retrace, with the picture as it stands and
// the page's turn every so often; a stop is a person's normal end, as Esc in the window.
void FollowPage(WebHost& host) {
    PageControl control = WebPageControl();
    if (control == PageControl::Pause) {
        PauseRun(host.Audio, true);
        while ((control = WebPageControl()) == PageControl::Pause)
            WebPageSleep(PausedTurnMs);
        PauseRun(host.Audio, false);
        host.LastTurn = emscripten_get_now();
    }
    FollowStop(control);
}

// The page's turn, when the program has not given it one for a while.
void GiveTurn(WebHost& host) {
    if (emscripten_get_now() - host.LastTurn >= TurnEveryMs)
        TakeTurn(host, 0);
}

// The run has reached its start: from here on it is shown and heard. A paused start is the
// page's to keep: it asks for a pause at the first retrace shown.
void StartShowingRun(WebHost& host) {
    StartShowing(host.Time == TimeMode::Real, host.CatchUp, false);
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
    host.Still = DisplayMatches(host.Shown);
    if (host.Still)
        return;
    DisplaySnapshot(host.Shown);
    if (BiosVideoMode() == 0x13)
        ShowFrame();
    else
        ShowText();
}

void WebHost::Retrace() {
    if (!Run.ReachedStart) {
        if (!RunReachesStart(Run, PcNow())) {
            FollowStop(WebPageControl()); // a pause waits for the moment it was asked at
            GiveTurn(*this);
            return;
        }
        StartShowingRun(*this);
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
        const double ahead = !Still ? AheadMs : Audio != nullptr ? HeardStillAheadMs : StillAheadMs;
        if (ms < ahead)
            return;
        if (!TakeTurn(*this, static_cast<unsigned>(std::ceil(ms))))
            return;
    }
}

void WebConsoleWrite(WebHost& host, const byte* bytes, std::size_t count) {
    if (BiosVideoMode() == 0x03)
        ConsoleWrite(host.Cursor, bytes, count);
}
