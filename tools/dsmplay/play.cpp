#include "tools/dsmplay/play.h"

#include "host/sound/audio.h"
#include "music/kit.h"
#include "music/voice.h"
#include "process/stop_signals.h"
#include "tools/dsmplay/clock_text.h"
#include "tools/dsmplay/keys.h"
#include "tools/dsmplay/output_control.h"
#include "tools/dsmplay/output_meter.h"
#include "tools/dsmplay/play_screen.h"
#include "tools/dsmplay/render.h"
#include "tools/dsmplay/session.h"
#include "tools/dsmplay/view.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// The PC in real time with nothing but a speaker: no window, no keys of its own.
struct SpeakerHost : Host {
    TimeMode Mode() const override { return TimeMode::Real; }
    std::string AudioError;       // why the sound output did not open, if it did not
    ControlledOut* Out = nullptr; // the output a card opened, while it is open
    MeteredOut* Meter = nullptr;  // what it plays, measured after the volume
    int Percent = 100;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override {
        auto inner = OpenSdlAudio(format, AudioError);
        if (inner == nullptr)
            return nullptr;
        auto meter = std::make_unique<MeteredOut>();
        meter->Inner = std::move(inner);
        meter->Format = format;
        Meter = meter.get();
        auto out = std::make_unique<ControlledOut>();
        out->Inner = std::move(meter);
        out->Format = format;
        out->Percent = Percent;
        Out = out.get();
        return out;
    }
};

// A module playing: where the song is, and what the listener did to it.
struct Playback {
    const Options& O;
    const Tune& T;
    SpeakerHost& Speaker;
    Listening& L;
    double Length = 0;  // ms to play (PlayLength); below 0 for no end
    double SongMs = -1; // one pass of a song that starts over, where --loop wraps
    Ticks Start = 0;    // PC time when the music started
    double Base = 0;    // the song position in ms at PC time From
    Ticks From = 0;
    bool Paused = false;
    const DSM* Module = nullptr; // what the card plays
    ViewScreen View{};
    bool SoloNext = false; // s was typed: the next digit solos
    int Page = 0;          // the digits' channels: 1-10, or 11-16 on page 1
};

// The views up, for leaving them before Ctrl+Z stops the program.
ViewScreen* Showing = nullptr;

void LeaveViews() {
    if (Showing != nullptr)
        ViewLeave(*Showing);
}

// The channels muted, for the status line: "solo 3" when one of several plays alone, else
// "mute 2,5-8"; then a solo waiting for its digit and the digits' page.
std::string MutedText(const Playback& p) {
    const int channels = std::clamp(p.T.Channels, 0, 16);
    const auto all = static_cast<std::uint16_t>((1u << channels) - 1);
    const std::uint16_t muted = p.L.Muted & all;
    std::string text;
    if (muted != 0 && channels > 1 && std::popcount(static_cast<unsigned>(all & ~muted)) == 1) {
        text = "solo " + std::to_string(std::countr_zero(static_cast<unsigned>(all & ~muted)) + 1);
    } else if (muted != 0) {
        text = "mute ";
        for (int c = 0; c < channels;) {
            if ((muted >> c & 1) == 0) {
                ++c;
                continue;
            }
            int last = c;
            while (last + 1 < channels && (muted >> (last + 1) & 1) != 0)
                ++last;
            text += (text.size() > 5 ? "," : "") + std::to_string(c + 1) +
                    (last > c ? "-" + std::to_string(last + 1) : "");
            c = last + 1;
        }
    }
    if (p.SoloNext)
        text += text.empty() ? "solo?" : " solo?";
    if (p.Page == 1)
        text += text.empty() ? "keys 11-16" : " keys 11-16";
    return text;
}

// A digit key: mutes or unmutes its channel, or after s plays it alone.
void ChannelKey(Playback& p, int digit) {
    const int channel = p.Page * 10 + digit;
    const bool solo = p.SoloNext;
    p.SoloNext = false;
    if (channel >= std::min(p.T.Channels, 16))
        return;
    const auto bit = static_cast<std::uint16_t>(1u << channel);
    p.L.Muted =
        solo ? static_cast<std::uint16_t>(~bit) : static_cast<std::uint16_t>(p.L.Muted ^ bit);
    DSMMutedVoices = p.L.Muted;
}

// The length shown: one pass, the chosen length, or "loop".
std::string TotalText(const Playback& p) {
    return p.O.Loop && p.O.Seconds < 0 ? "loop" : ClockText(p.Length);
}

// The header's length: one pass, and what is played when that is another length.
std::string LengthText(const Playback& p) {
    const SongMap& map = p.T.Map;
    std::string length =
        map.End == SongEnd::StartsOver ? ClockText(map.Ms) : "never comes back to its start";
    if (p.O.Loop)
        length += p.O.Seconds > 0 ? ", looping for " + ClockText(p.Length) : ", looping";
    else if (p.Length != map.Ms)
        length += ", playing " + ClockText(p.Length);
    return length;
}

// The card and the format its output opened with.
std::string CardText(const Playback& p, byte cardId) {
    const ControlledOut* out = p.Speaker.Out;
    if (out == nullptr)
        return CardName(cardId);
    char text[120];
    std::snprintf(text, sizeof text, "%s at %u Hz, %u-bit %s", CardName(cardId),
                  static_cast<unsigned>(out->Format.Rate), out->Format.Bits,
                  out->Format.Channels == 1 ? "mono" : "stereo");
    return text;
}

// Pauses or goes on. The sound stops first and starts last, so the card finds its position
// where it was; the PC's clock stands still in between.
void SetPaused(Playback& p, bool paused) {
    p.Paused = paused;
    if (paused && p.Speaker.Out != nullptr)
        p.Speaker.Out->SetPaused(true);
    PcSetPaused(paused);
    if (!paused && p.Speaker.Out != nullptr)
        p.Speaker.Out->SetPaused(false);
}

void SetVolume(Playback& p, int step) {
    p.L.Percent = std::clamp(p.L.Percent + step, 0, 200);
    if (p.Speaker.Out != nullptr)
        p.Speaker.Out->Percent = p.L.Percent;
}

// The song position now. With --loop, a position past the song's end counts from its start
// again, as the player does when it starts over.
double Position(Playback& p) {
    double ms = p.Base + PcMilliseconds(PcNow() - p.From);
    if (p.O.Loop && p.SongMs > 0 && ms >= p.SongMs) {
        p.Base -= p.SongMs;
        ms -= p.SongMs;
    }
    return ms;
}

// Goes to a row of the song's map: the player takes it at its next row.
void GoTo(Playback& p, const OrderMark& m) {
    DSMMusicInfo& info = *DSMGetMusicInfo();
    info.OrderPosition = m.Order;
    info.PatternRow = m.Row;
    info.BreakFlag = 2;
    info.Tempo = m.Tempo;
    info.BPM = m.BPM;
    p.Base = m.Ms;
    p.From = PcNow();
}

// To the previous or next pattern entry; false past the last one, where the song is over.
bool SeekOrder(Playback& p, int step) {
    const std::vector<OrderMark>& marks = p.T.Map.Marks;
    if (marks.empty())
        return true;
    std::size_t at = MarkAt(marks, Position(p));
    if (step < 0 && at > 0)
        --at;
    else if (step > 0)
        ++at;
    if (at >= marks.size())
        return false;
    GoTo(p, marks[at]);
    return true;
}

// To the row playing seconds from now, on or back; false past the length to play, where the
// song is over. With --loop the time runs on into the song's start.
bool SeekSeconds(Playback& p, double seconds) {
    const std::vector<OrderMark>& rows = p.T.Map.Starts;
    double ms = std::max(0.0, Position(p) + seconds * 1000);
    if (p.O.Loop && p.SongMs > 0)
        ms = std::fmod(ms, p.SongMs);
    else if (!p.O.Loop && ms >= p.Length)
        return false;
    if (!rows.empty())
        GoTo(p, rows[MarkAt(rows, ms)]);
    return true;
}

// Whether the length to play has passed: the song position, or with --loop the time played
// (the PC's clock stands still while paused, and seeks do not move it).
bool Over(Playback& p) {
    if (!p.O.Loop)
        return Position(p) >= p.Length;
    return p.Length >= 0 && PcMilliseconds(PcNow() - p.Start) >= p.Length;
}

// What a key did to the play: On plays on (unless the length has passed), Ends has gone past
// the song's end, the others end it as asked.
enum class Step { On, Ends, Next, Previous, Quit };

Step React(Playback& p, Key key) {
    switch (key) {
    case Key::Quit:
        return Step::Quit;
    case Key::NextFile:
        return Step::Next;
    case Key::PreviousFile:
        return Step::Previous;
    case Key::Pause:
        SetPaused(p, !p.Paused);
        break;
    case Key::Louder:
    case Key::Softer:
        SetVolume(p, key == Key::Louder ? 10 : -10);
        break;
    case Key::Previous:
    case Key::Next:
        return SeekOrder(p, key == Key::Next ? 1 : -1) ? Step::On : Step::Ends;
    case Key::Back:
    case Key::On:
        return SeekSeconds(p, key == Key::On ? 10 : -10) ? Step::On : Step::Ends;
    case Key::Help:
        // The keys are listed on the normal screen, above the status line.
        p.View.Pattern = p.View.Meters = p.View.Info = false;
        ViewLeave(p.View);
        ShowKeys();
        break;
    case Key::Digit1:
    case Key::Digit2:
    case Key::Digit3:
    case Key::Digit4:
    case Key::Digit5:
    case Key::Digit6:
    case Key::Digit7:
    case Key::Digit8:
    case Key::Digit9:
    case Key::Digit0:
        ChannelKey(p, static_cast<int>(key) - static_cast<int>(Key::Digit1));
        break;
    case Key::ChannelPage:
        p.Page = p.T.Channels > 10 ? 1 - p.Page : 0;
        break;
    case Key::Solo:
        p.SoloNext = !p.SoloNext;
        break;
    case Key::UnmuteAll:
        p.L.Muted = 0;
        p.SoloNext = false;
        DSMMutedVoices = 0;
        break;
    case Key::PatternView:
        p.View.Pattern = !p.View.Pattern;
        p.View.Info = false;
        break;
    case Key::Meters:
        p.View.Meters = !p.View.Meters;
        break;
    case Key::SongInfo:
        p.View.Info = !p.View.Info;
        break;
    case Key::ViewLeft:
    case Key::ViewRight:
        p.View.First += key == Key::ViewRight ? 1 : -1;
        break;
    case Key::ScrollUp:
    case Key::ScrollDown:
        p.View.Scroll += (key == Key::ScrollDown ? 1 : -1) * std::max(1, p.View.Height - 4);
        break;
    case Key::None:
        break;
    }
    return Step::On;
}

// Draws the status line, or the views with the status line at their foot.
void Show(Playback& p) {
    const std::string status = StatusText(p.T.File->Name, Position(p), TotalText(p), p.L.Percent,
                                          p.Paused, MutedText(p), TerminalWidth());
    ViewFrame frame;
    frame.Module = p.Module;
    frame.Header = HeaderText(p.T, LengthText(p));
    frame.Status = status;
    frame.Muted = p.L.Muted;
    frame.OutPeak = p.Speaker.Meter != nullptr ? p.Speaker.Meter->Peak : nullptr;
    if (!ViewDraw(p.View, frame))
        ShowStatus(status);
}

// Plays until the song is over, a key ends it or a stop signal comes.
PlayEnd Run(Playback& p) {
    const bool status = !p.O.Quiet && isatty(STDERR_FILENO) == 1;
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    int shownRow = -1; // the pattern and row last drawn
    for (;;) {
        if (StopSignal() != 0 || PcQuitRequested())
            return PlayEnd::Done;
        const Key key = KeysRead();
        const Step step = React(p, key);
        if (step == Step::Quit)
            return PlayEnd::Quit;
        if (step == Step::Next)
            return PlayEnd::Next;
        if (step == Step::Previous)
            return PlayEnd::Previous;
        if (step == Step::Ends || Over(p))
            return PlayEnd::Done;
        const auto now = std::chrono::steady_clock::now();
        // The views follow every row and the meters move about 25 times a second.
        const DSMMusicInfo& info = *DSMGetMusicInfo();
        const int row = info.PatternNumber * 64 + info.PatternRow;
        const auto every = std::chrono::milliseconds(ViewOn(p.View) ? 40 : 100);
        if (status &&
            (key != Key::None || now - last >= every || (ViewOn(p.View) && row != shownRow))) {
            Show(p);
            last = now;
            shownRow = row;
        }
        if (p.Paused)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        else
            PcIdle();
    }
}

// Starts the card on the speaker; on failure says why and how to go on.
bool Start(Session& s, const Tune& t, const DSMCard& card, const SpeakerHost& speaker,
           PlayEnd& failure) {
    bool cardFailed = false;
    std::string error;
    if (SessionStart(s, *t.File, card, cardFailed, error))
        return true;
    if (!cardFailed) {
        std::fprintf(stderr, "dsmplay: %s: %s\n", t.File->Name.c_str(), error.c_str());
        failure = PlayEnd::Failed;
        return false;
    }
    std::fprintf(stderr,
                 "dsmplay: the %s does not start: no sound output (%s); render to a file "
                 "with --wav OUT.wav, or play on the silent device with --card 0\n",
                 CardName(card.CardID),
                 speaker.AudioError.empty() ? "the card did not start"
                                            : speaker.AudioError.c_str());
    failure = PlayEnd::NoCard;
    return false;
}

} // namespace

PlayEnd PlayModule(const Options& o, const Tune& t, const DSMCard& card, Listening& l,
                   int& signal) {
    signal = 0;
    bool limited = false;
    SpeakerHost speaker;
    speaker.Percent = l.Percent;
    Playback p{o, t, speaker, l};
    p.Length = PlayLength(o, t.Map, limited);
    if (p.Length < 0 && !o.Loop) {
        std::fprintf(stderr, "dsmplay: %s: the song has no rows to play\n", t.File->Name.c_str());
        return PlayEnd::Failed;
    }
    p.SongMs = t.Map.End == SongEnd::StartsOver ? t.Map.Ms : -1;
    double startMs = 0;
    std::string error;
    if (!StartMs(o, t.Map, startMs, error) || (!o.Loop && startMs >= p.Length) ||
        (startMs > 0 && t.Map.Starts.empty())) {
        if (error.empty())
            error = "the start, " + ClockText(startMs, 3) + ", is not before the end, " +
                    ClockText(p.Length, 3);
        std::fprintf(stderr, "dsmplay: %s: %s\n", t.File->Name.c_str(), error.c_str());
        return PlayEnd::Failed;
    }
    if (o.Loop && p.SongMs > 0)
        startMs = std::fmod(startMs, p.SongMs);
    DSMMutedVoices = l.Muted;
    PcPowerOn(speaker);
    Session session;
    PlayEnd end = PlayEnd::Done;
    if (!Start(session, t, card, speaker, end))
        return end;
    p.Start = p.From = session.Start;
    p.Module = session.Module;
    if (startMs > 0 || o.StartOrder >= 0)
        GoTo(p, t.Map.Starts[MarkAt(t.Map.Starts, startMs)]);
    const bool status = !o.Quiet && isatty(STDERR_FILENO) == 1;
    if (status)
        ShowHeader(t, LengthText(p), CardText(p, card.CardID));
    p.View.Pattern = l.Pattern;
    p.View.Meters = l.Meters;
    p.View.Info = l.Info;
    Showing = &p.View;
    KeysHold(t.File->FromInput);
    KeysBeforeStop(LeaveViews);
    CatchStopSignals();
    end = Run(p);
    PcSetPaused(false);
    l.Pattern = p.View.Pattern;
    l.Meters = p.View.Meters;
    l.Info = p.View.Info;
    ViewLeave(p.View);
    Showing = nullptr;
    if (status)
        std::fprintf(stderr, "\r\x1b[K");
    SessionStop(session);
    KeysRelease();
    signal = StopSignal();
    if (limited && end == PlayEnd::Done && signal == 0)
        std::fprintf(stderr,
                     "dsmplay: %s: the song never comes back to its start; stopped after %s "
                     "(choose a length with --seconds)\n",
                     t.File->Name.c_str(), ClockText(p.Length).c_str());
    return signal != 0 ? PlayEnd::Quit : end;
}
