#include "tools/dsmplay/play.h"

#include "host/audio.h"
#include "host/headless.h"
#include "host/wav.h"
#include "music/kit.h"
#include "music/status_text.h"
#include "tools/dsmplay/song_watch.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t Interrupted = 0;

void OnInterrupt(int) {
    Interrupted = 1;
}

// The PC in real time with nothing but a speaker: no window, no keys.
struct SpeakerHost : Host {
    TimeMode Mode() const override { return TimeMode::Real; }
    std::string AudioError; // why the sound output did not open, if it did not
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override {
        return OpenSdlAudio(format, AudioError);
    }
};

const char* CardName(byte id) {
    static const char* const names[] = {"silent device",      "Sound Blaster",
                                        "Sound Blaster 2.01", "Sound Blaster Pro",
                                        "Sound Blaster 16",   "Gravis Ultrasound"};
    return id <= 5 ? names[id] : names[0];
}

// The kit's service, 70 times a second as the demo's timer would call it: it runs the song
// for the Sound Blaster models and does nothing for the others.
struct PollTimer {
    Ticks Start = 0;
    std::uint64_t Count = 0;
    PcEventId Id = 0;
};

void PollEvent(void* ctx) {
    auto& t = *static_cast<PollTimer*>(ctx);
    DSMPoll();
    ++t.Count;
    t.Id = PcSchedule(t.Start + t.Count * PitHz / 70, PollEvent, &t);
}

std::string Clock(Ticks t) {
    const Ticks tenths = t * 10 / PitHz;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu:%02llu.%llu",
                  static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60),
                  static_cast<unsigned long long>(tenths % 10));
    return buf;
}

void ShowStatus(const char* what, const DSMMusicInfo& info, Ticks elapsed) {
    std::fprintf(stderr, "\r%s  order %3u/%u  pattern %3u  row %2u  %s ", what, info.OrderPosition,
                 info.OrderLength, info.PatternNumber, info.PatternRow, Clock(elapsed).c_str());
    std::fflush(stderr);
}

// Rendering: the card's output goes into the WAV file, up to the song's return to its start
// (unless looping) and up to the time limit.
struct Render {
    WavWriter Wav;
    std::string Path;
    std::string Error;
    bool Opened = false;
    bool Done = false;
    bool Loop = false;
    std::uint64_t Frames = 0;
    bool Limited = false;
    double Seconds = 0;          // how long to render when Limited
    std::uint64_t MaxFrames = 0; // the same in frames, once the card's rate is known
    SongWatch Watch;
};

void Hear(Render& r, const AudioFormat& f, const void* frames, std::uint32_t count) {
    if (r.Done)
        return;
    if (!r.Loop && DSMMusicPlaying() && SongWrapped(r.Watch, *DSMGetMusicInfo())) {
        r.Done = true;
        return;
    }
    if (!r.Opened) {
        if (!WavOpen(r.Wav, r.Path, f, r.Error)) {
            r.Done = true;
            return;
        }
        r.Opened = true;
        // The card may play at another rate than asked (the Sound Blaster's lowest is
        // 4000 Hz), so the length is counted at the rate it opened with.
        r.MaxFrames = static_cast<std::uint64_t>(r.Seconds * f.Rate + 0.5);
    }
    if (r.Limited && r.Frames + count >= r.MaxFrames) {
        count = static_cast<std::uint32_t>(r.MaxFrames - r.Frames);
        r.Done = true;
    }
    WavWrite(r.Wav, frames, count);
    r.Frames += count;
}

// A song that never comes back to its start is rendered for an hour at most.
constexpr double LongestRender = 3600;

} // namespace

bool CardFromOptions(const Options& o, DSMCard& Card, std::string& Error) {
    Card = DSMCard{};
    if (!o.Config.empty()) {
        if (ReadSoundCfg(o.Config.c_str(), &Card) != 0) {
            Error = o.Config + ": cannot read a sound configuration (8 bytes) from it";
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

int PlayModule(const Options& o, const DSMCard& Card) {
    const bool rendering = !o.Wav.empty();
    SpeakerHost speaker;
    HeadlessHost headless;
    Render render;
    render.Path = o.Wav;
    render.Loop = o.Loop;
    if (rendering) {
        headless.Listener = [&](const AudioFormat& f, const void* frames, std::uint32_t n) {
            Hear(render, f, frames, n);
        };
        PcPowerOn(headless);
    } else {
        PcPowerOn(speaker);
    }
    DSMCard card = Card;
    if (rendering && (card.CardID == 0 || card.CardID > 5)) {
        std::fprintf(stderr, "dsmplay: --wav needs a sound card that plays (1 to 5)\n");
        return 1;
    }
    if (DSMInit(&card) != 0) {
        std::fprintf(stderr, "dsmplay: the %s does not start: %s\n", CardName(card.CardID),
                     rendering ? "it cannot open its output"
                               : "there is no sound output on this machine");
        return 1;
    }
    DSM* module = DSMLoad(o.File.c_str(), 0);
    if (module == nullptr) {
        std::fprintf(stderr, "dsmplay: %s: %s (status %d)\n", o.File.c_str(),
                     DSMStatusText(DSMStatus), DSMStatus);
        DSMDone();
        return 1;
    }
    DSMSetupVoices(module->Song.NumChannels, module->Song.MasterVolume);

    const double seconds = o.Seconds >= 0 ? o.Seconds : rendering ? LongestRender : -1;
    if (rendering) {
        render.Limited = true;
        render.Seconds = seconds;
    }
    const Ticks limit = seconds >= 0 ? static_cast<Ticks>(seconds * PitHz) : ~Ticks{0};

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    const bool status = isatty(STDERR_FILENO) == 1;
    PollTimer poll;
    poll.Start = PcNow();
    poll.Id = PcSchedule(poll.Start, PollEvent, &poll);
    DSMPlayMusic(module);
    const Ticks start = PcNow();
    SongWatch watch;
    Ticks shown = 0;
    const Ticks every = rendering ? PitHz : PitHz / 10;
    while (!Interrupted && !PcQuitRequested()) {
        PcIdle();
        const DSMMusicInfo& info = *DSMGetMusicInfo();
        const Ticks elapsed = PcNow() - start;
        if (rendering ? render.Done : (!o.Loop && SongWrapped(watch, info)) || elapsed >= limit)
            break;
        if (status && elapsed >= shown) {
            ShowStatus(rendering ? "rendering" : "playing", info, elapsed);
            shown = elapsed + every;
        }
    }
    if (status)
        std::fprintf(stderr, "\n");
    DSMStopMusic();
    PcCancel(poll.Id);
    DSMDone();
    DSMFree(module);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (rendering) {
        if (!render.Opened) {
            std::fprintf(stderr, "dsmplay: %s: %s\n", o.Wav.c_str(),
                         render.Error.empty() ? "no sound was made" : render.Error.c_str());
            return 1;
        }
        if (!WavClose(render.Wav, render.Error)) {
            std::fprintf(stderr, "dsmplay: %s: %s\n", o.Wav.c_str(), render.Error.c_str());
            return 1;
        }
    }
    return 0;
}
