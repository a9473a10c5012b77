#include "host/web/web_host.h"

#include "host/catch_up_audio.h"
#include "host/display_rgb.h"
#include "host/terminal_cp437.h"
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
constexpr int PageControlPause = 1;
constexpr int PageControlStop = 2;
constexpr int PageControlSeek = 3;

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

// The frame through the DAC, 4 bytes a pixel; each colour is worked out once, as the display
// shows it (as in every other picture the hosts make).
void ShowFrame() {
    static std::vector<std::uint32_t> rgba(std::size_t{DisplayWidth} * DisplayHeight);
    std::uint8_t rgb[768];
    DacToRgb(PcDac(), rgb);
    std::uint32_t colours[256];
    for (int i = 0; i < 256; i++) // little-endian: red, green, blue, then opaque
        colours[i] = 0xFF000000u | rgb[3 * i] | rgb[3 * i + 1] << 8 | rgb[3 * i + 2] << 16;
    const byte* frame = MK_FP(0xA000, 0);
    for (std::size_t i = 0; i < rgba.size(); i++)
        rgba[i] = colours[frame[i]];
    WebPageShowFrame(reinterpret_cast<const std::uint8_t*>(rgba.data()));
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
void FollowStop(int control) {
    if (control == PageControlStop)
        PcRequestQuit();
    else if (control == PageControlSeek && !PcQuitRequested())
        PcRequestInterrupt(PcRestart);
}

// What the page asks: a pause waits here, at a retrace, with the picture as it stands and
// the page's turn every so often; a stop is a person's normal end, as Esc in the window.
void FollowPage(WebHost& host) {
    int control = WebPageControl();
    if (control == PageControlPause) {
        SetPaused(host, true);
        while ((control = WebPageControl()) == PageControlPause)
            emscripten_sleep(PausedTurnMs);
        SetPaused(host, false);
        host.LastTurn = emscripten_get_now();
    }
    FollowStop(control);
}

// The page's turn, when the program has not given it one for a while.
void GiveTurn(WebHost& host) {
    if (emscripten_get_now() - host.LastTurn >= TurnEveryMs) {
        emscripten_sleep(0);
        host.LastTurn = emscripten_get_now();
    }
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
    if (!now && !WebPageWantsPicture())
        return;
    static std::vector<std::uint8_t> state;
    Snapshot(state);
    if (state == host.Shown)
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
    key = (k & 0x10000) != 0 ? BiosKeyForAscii(static_cast<byte>(k)) : static_cast<word>(k);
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
        if (left.count() <= 0)
            return;
        const double ms = std::chrono::duration<double, std::milli>(left).count();
        emscripten_sleep(static_cast<unsigned>(std::ceil(ms)));
        LastTurn = emscripten_get_now();
    }
}

void WebConsoleWrite(WebHost& host, const byte* bytes, std::size_t count) {
    if (BiosVideoMode() == 0x03)
        ConsoleWrite(host.Cursor, bytes, count);
}
