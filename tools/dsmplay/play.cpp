#include "tools/dsmplay/play.h"

#include "common/regular_file.h"
#include "host/audio.h"
#include "host/virtual/stop_signals.h"
#include "music/kit.h"
#include "tools/dsmplay/clock_text.h"
#include "tools/dsmplay/keys.h"
#include "tools/dsmplay/output_control.h"
#include "tools/dsmplay/render.h"
#include "tools/dsmplay/session.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The PC in real time with nothing but a speaker: no window, no keys of its own.
struct SpeakerHost : Host {
    TimeMode Mode() const override { return TimeMode::Real; }
    std::string AudioError;       // why the sound output did not open, if it did not
    ControlledOut* Out = nullptr; // the output a card opened, while it is open
    int Percent = 100;
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override {
        auto inner = OpenSdlAudio(format, AudioError);
        if (inner == nullptr)
            return nullptr;
        auto out = std::make_unique<ControlledOut>();
        out->Inner = std::move(inner);
        out->Format = format;
        out->Percent = Percent;
        Out = out.get();
        return out;
    }
};

int TerminalWidth() {
    winsize ws{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

// The status line, cut to the terminal's width so that it never wraps: the module's name when
// there is room, then the most useful part first.
void ShowStatus(const std::string& Name, const DSMMusicInfo& info, double Ms,
                const std::string& Total, int Percent, bool Paused) {
    char full[160], brief[80];
    std::snprintf(full, sizeof full, "order %u/%u  pattern %u  row %2u  %s / %s  vol %d%%%s",
                  info.OrderPosition, info.OrderLength, info.PatternNumber, info.PatternRow,
                  ClockText(Ms).c_str(), Total.c_str(), Percent, Paused ? "  [paused]" : "");
    std::snprintf(brief, sizeof brief, "%s / %s %u/%u%s", ClockText(Ms).c_str(), Total.c_str(),
                  info.OrderPosition, info.OrderLength, Paused ? " [paused]" : "");
    const auto width = static_cast<std::size_t>(TerminalWidth() - 1);
    const std::string named = Name + "  " + full;
    std::string line = named.size() <= width ? named : std::strlen(full) <= width ? full : brief;
    if (line.size() > width)
        line.resize(width);
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
}

// Goes to a pattern entry of the song's map: the player takes it at its next row.
void Seek(const OrderMark& m) {
    DSMMusicInfo& info = *DSMGetMusicInfo();
    info.OrderPosition = m.Order;
    info.PatternRow = m.Row;
    info.BreakFlag = 2;
    info.Tempo = m.Tempo;
    info.BPM = m.BPM;
}

} // namespace

bool CardFromOptions(const Options& o, DSMCard& Card, std::string& Error) {
    Card = DSMCard{};
    if (!o.Config.empty()) {
        std::FILE* f = OpenRegularFile(o.Config.c_str());
        if (f == nullptr) {
            Error = o.Config + ": cannot open: " +
                    (errno == ENODEV ? "not a regular file" : std::strerror(errno));
            return false;
        }
        struct stat st {};
        const bool sized = fstat(fileno(f), &st) == 0 && st.st_size == 8;
        const bool read = sized && ReadSoundCfgFrom(f, &Card) == 0;
        std::fclose(f);
        if (!sized) {
            Error = o.Config + ": not a SOUND.CFG (that is exactly 8 bytes; this file has " +
                    std::to_string(st.st_size) + ")";
            return false;
        }
        if (!read) {
            Error = o.Config + ": cannot read the sound configuration";
            return false;
        }
        if (Card.CardID > 5) {
            Error = o.Config + ": not a SOUND.CFG (card " + std::to_string(Card.CardID) +
                    " is none of 0 to 5)";
            return false;
        }
        return true;
    }
    Card.CardID = static_cast<byte>(o.Card);
    Card.IOAddr = 0x220;
    Card.IRQNum = 7;
    Card.DRQNum = 1;
    Card.MixRate = static_cast<word>(o.Rate);
    return true;
}

PlayEnd PlayModule(const Options& o, const ModuleFile& File, const SongMap& Map,
                   const DSMCard& Card, int& Signal) {
    Signal = 0;
    bool limited = false;
    const double length = PlayLength(o, Map, limited);
    if (length < 0 && !o.Loop) {
        std::fprintf(stderr, "dsmplay: %s: the song has no rows to play\n", File.Name.c_str());
        return PlayEnd::Failed;
    }
    static int percent = 100; // the volume chosen stays for the next module
    SpeakerHost speaker;
    speaker.Percent = percent;
    PcPowerOn(speaker);
    Session session;
    bool cardFailed = false;
    std::string error;
    if (!SessionStart(session, File, Card, cardFailed, error)) {
        if (!cardFailed) {
            std::fprintf(stderr, "dsmplay: %s: %s\n", File.Name.c_str(), error.c_str());
            return PlayEnd::Failed;
        }
        std::fprintf(stderr,
                     "dsmplay: the %s does not start: no sound output (%s); pick another card "
                     "with setuppi (--config) or --card\n",
                     CardName(Card.CardID),
                     speaker.AudioError.empty() ? "the card did not start"
                                                : speaker.AudioError.c_str());
        return PlayEnd::NoCard;
    }
    const bool status = !o.Quiet && isatty(STDERR_FILENO) == 1;
    KeysHold();
    CatchStopSignals();
    const std::string total = o.Loop && o.Seconds < 0 ? "loop" : ClockText(length);
    const double songMs = Map.End == SongEnd::StartsOver ? Map.Ms : -1;
    double base = 0; // the song position in ms at PC time from
    Ticks from = session.Start;
    bool paused = false;
    PlayEnd end = PlayEnd::Done;
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    for (;;) {
        if (StopSignal() != 0 || PcQuitRequested())
            break;
        const Key key = KeysRead();
        double position = base + PcMilliseconds(PcNow() - from);
        if (key == Key::Quit) {
            end = PlayEnd::Quit;
            break;
        }
        if (key == Key::Pause) {
            paused = !paused;
            // The sound stops first and starts last, so the card finds its position where it
            // was.
            if (paused && speaker.Out != nullptr)
                speaker.Out->SetPaused(true);
            PcSetPaused(paused);
            if (!paused && speaker.Out != nullptr)
                speaker.Out->SetPaused(false);
        }
        if (key == Key::Louder || key == Key::Softer) {
            percent = std::max(0, std::min(200, percent + (key == Key::Louder ? 10 : -10)));
            if (speaker.Out != nullptr)
                speaker.Out->Percent = percent;
        }
        if ((key == Key::Previous || key == Key::Next) && !Map.Marks.empty()) {
            std::size_t at = MarkAt(Map, position);
            if (key == Key::Previous && at > 0)
                --at;
            else if (key == Key::Next)
                ++at;
            if (at >= Map.Marks.size())
                break; // past the last pattern: the song is over
            Seek(Map.Marks[at]);
            base = Map.Marks[at].Ms;
            from = PcNow();
            position = base;
        }
        if (o.Loop && songMs > 0 && position >= songMs) {
            base -= songMs;
            position -= songMs;
        }
        // The PC's clock stands still while paused, and seeks do not move it.
        const double played = PcMilliseconds(PcNow() - session.Start);
        const bool over = o.Loop ? (length >= 0 && played >= length) : position >= length;
        if (over)
            break;
        const auto now = std::chrono::steady_clock::now();
        if (status && (key != Key::None || now - last >= std::chrono::milliseconds(100))) {
            ShowStatus(File.Name, *DSMGetMusicInfo(), position, total, percent, paused);
            last = now;
        }
        if (paused)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        else
            PcIdle();
    }
    PcSetPaused(false);
    if (status)
        std::fprintf(stderr, "\r\x1b[K");
    SessionStop(session);
    KeysRelease();
    Signal = StopSignal();
    if (limited && end == PlayEnd::Done && Signal == 0)
        std::fprintf(stderr,
                     "dsmplay: %s: the song never comes back to its start; stopped after %s "
                     "(choose a length with --seconds)\n",
                     File.Name.c_str(), ClockText(length).c_str());
    return Signal != 0 ? PlayEnd::Quit : end;
}
