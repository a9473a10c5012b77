/*
 * Renders a module by playing it on a host with no sound device, whose listener receives the
 * frames the card makes and passes them to a file. The length and start are worked out first from
 * the song's map, and bad requests are turned down before the PC is powered on. The main loop then
 * idles the PC until the listener reports that it is done or a stop signal comes. Only after the
 * session has stopped is the file completed or given up.
 */
#include "tools/dsmplay/render.h"

#include "host/sound/headless.h"
#include "music/kit.h"
#include "music/voice.h"
#include "process/stop_signals.h"
#include "tools/dsmplay/clock_text.h"
#include "tools/dsmplay/render_file.h"
#include "tools/dsmplay/session.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The card's output goes into the file up to the length in frames, counted at the rate
// the card opened with (the Sound Blaster's lowest is 4000 Hz, whatever was asked).
struct Render {
    std::string Path;
    RenderFile Out;
    std::string Error;
    // The end in ms into the song, not the time kept: that is Ms less StartMs.
    double Ms = 0;
    bool Opened = false;
    // Ends RenderModule's loop: the length is reached, the file did not open or a write failed.
    bool Done = false;
    double StartMs = 0;
    SoundTags Tags;
    std::uint64_t Frames = 0;     // frames the card made
    std::uint64_t SkipFrames = 0; // of them, those before the start, made but not kept
    std::uint64_t MaxFrames = 0;
};

// The file is opened at the first call, because only then is the card's real format known. Once
// Done is set, further frames are dropped.
void Hear(Render& r, const AudioFormat& f, const void* frames, std::uint32_t count) {
    if (r.Done)
        return;
    if (!r.Opened) {
        r.Opened = RenderFileOpen(r.Out, r.Path, f, r.Tags, r.Error);
        // An end at 10,000 ms and a rate of 22,050 Hz give 220,500 frames.
        r.MaxFrames = static_cast<std::uint64_t>(std::llround(r.Ms * f.Rate / 1000.0));
        r.SkipFrames = static_cast<std::uint64_t>(std::llround(r.StartMs * f.Rate / 1000.0));
        if (!r.Opened) {
            r.Done = true;
            return;
        }
    }
    // The last block is cut to the exact length: with 220,000 of 220,500 frames made, a block of
    // 1,024 gives 500. Frames never passes MaxFrames, so the subtraction cannot wrap.
    if (r.Frames + count >= r.MaxFrames) {
        count = static_cast<std::uint32_t>(r.MaxFrames - r.Frames);
        r.Done = true;
    }
    // The song up to the start is played as it would be, so that from there every voice is
    // where a whole render has it, and only the frames from the start on are kept.
    const std::uint64_t skip =
        r.Frames < r.SkipFrames ? std::min<std::uint64_t>(r.SkipFrames - r.Frames, count) : 0;
    const auto* bytes = static_cast<const byte*>(frames);
    const std::size_t frameBytes = std::size_t{f.Channels} * f.Bits / 8;
    // A block can straddle the start: with SkipFrames 1,000 and Frames 800, a block of 512 drops
    // 200 frames and writes 312.
    if (count > skip)
        RenderFileWrite(r.Out, bytes + skip * frameBytes, static_cast<std::uint32_t>(count - skip));
    // Skipped frames count as well, since both limits are measured from the song's beginning.
    r.Frames += count;
    if (RenderFileFailed(r.Out))
        r.Done = true; // nothing more can be written; RenderFileClose says why
}

std::string TargetName(const std::string& target) {
    return target == "-" ? "standard output" : target;
}

} // namespace

// The result is a position in the song, except with Loop, where it is a duration to which
// RenderModule adds the start.
double PlayLength(const Options& o, const SongMap& map, bool& limited) {
    limited = false;
    if (o.Loop)
        return o.Seconds >= 0 ? o.Seconds * 1000 : -1;
    double ms = map.Ms;
    if (map.End == SongEnd::NoRows)
        ms = -1;
    if (map.End == SongEnd::Repeats) {
        ms = LongestSong * 1000;
        // With a length given by the user there is nothing to report, so limited stays false.
        limited = o.Seconds < 0;
    }
    double start = 0;
    std::string error;
    // The message is dropped here; RenderModule calls StartMs again and reports it.
    if (!StartMs(o, map, start, error))
        start = 0;
    // For a song of 180 s started at 60 s, 30 seconds end it at 90 s, while 200 would reach 260 s
    // and leave the end at 180 s.
    if (o.Seconds >= 0 && (ms < 0 || start + o.Seconds * 1000 < ms))
        ms = start + o.Seconds * 1000;
    return ms;
}

// An order position, when given, overrides StartSeconds. On failure ms still holds the
// StartSeconds value.
bool StartMs(const Options& o, const SongMap& map, double& ms, std::string& error) {
    ms = o.StartSeconds * 1000;
    if (o.StartOrder < 0)
        return true;
    // Marks are in playing order, so the first match is the earliest entry.
    for (const OrderMark& m : map.Marks)
        if (m.Order == o.StartOrder) {
            ms = m.Ms;
            return true;
        }
    error = "the song never plays order position " + std::to_string(o.StartOrder);
    return false;
}

int RenderModule(const Options& o, const ModuleFile& file, const SongMap& map,
                 const std::string& title, const DSMCard& card, const std::string& target) {
    bool limited = false;
    Render render;
    render.Ms = PlayLength(o, map, limited);
    render.Path = target;
    render.Tags.Title = title;
    if (render.Ms < 0) {
        std::fprintf(stderr, "dsmplay: %s: the song has no rows to play\n", file.Name.c_str());
        return 1;
    }
    std::string error;
    if (!StartMs(o, map, render.StartMs, error)) {
        std::fprintf(stderr, "dsmplay: %s: %s\n", file.Name.c_str(), error.c_str());
        return 1;
    }
    if (o.Loop) // --seconds is the time played from the start, through the song's starts over
        render.Ms += render.StartMs;
    // Otherwise all frames would fall before the start and none would be kept.
    if (render.StartMs >= render.Ms) {
        std::fprintf(stderr, "dsmplay: %s: the start, %s, is not before the end, %s\n",
                     file.Name.c_str(), ClockText(render.StartMs, 3).c_str(),
                     ClockText(render.Ms, 3).c_str());
        return 1;
    }
    // The finished render would otherwise take the place of the module.
    if (target != "-" && SameFile(file, target)) {
        std::fprintf(stderr, "dsmplay: %s: will not write the sound over the module it plays\n",
                     target.c_str());
        return 1;
    }
    HeadlessHost host;
    // The listener holds render by reference, so render is declared before the host and outlives
    // it.
    host.Listener = [&](const AudioFormat& f, const void* frames, std::uint32_t n) {
        Hear(render, f, frames, n);
    };
    PcPowerOn(host);
    Session session;
    bool cardFailed = false;
    DSMMutedVoices = o.Muted;
    if (!SessionStart(session, file, card, cardFailed, error)) {
        if (cardFailed)
            std::fprintf(stderr, "dsmplay: the %s does not start: it cannot open its output\n",
                         CardName(card.CardID));
        else
            std::fprintf(stderr, "dsmplay: %s: %s\n", file.Name.c_str(), error.c_str());
        return 1;
    }
    CatchStopSignals();
    std::signal(SIGPIPE, SIG_IGN); // a reader that goes away is a failed write, told as one
    const bool status = !o.Quiet && isatty(STDERR_FILENO) == 1;
    const std::string total = ClockText(render.Ms);
    Ticks shown = 0;
    // Done changes inside Hear, which runs while the PC is idled.
    while (!render.Done && StopSignal() == 0) {
        PcIdle();
        const Ticks elapsed = PcNow() - session.Start;
        if (status && elapsed >= shown) {
            std::fprintf(stderr, "\rrendering %s %s / %s \x1b[K", file.Name.c_str(),
                         ClockText(PcMilliseconds(elapsed)).c_str(), total.c_str());
            // PitHz ticks are one second of PC time, so the status moves once per second of song,
            // however fast the render runs.
            shown = elapsed + PitHz;
        }
    }
    if (status)
        std::fprintf(stderr, "\r\x1b[K");
    SessionStop(session);
    const int signal = StopSignal();
    // A signal wins even if the last frame was already made: the file is given up.
    if (signal != 0) {
        RenderFileAbandon(render.Out);
        if (target == "-")
            std::fprintf(stderr, "dsmplay: interrupted; the WAV on standard output is cut short\n");
        else
            std::fprintf(stderr, "dsmplay: interrupted; %s was not written\n", target.c_str());
        // The shell's convention: SIGINT, 2, gives 130.
        return 128 + signal;
    }
    if (!render.Opened) {
        std::fprintf(stderr, "dsmplay: %s\n",
                     render.Error.empty() ? "the card made no sound" : render.Error.c_str());
        return 1;
    }
    // A write that failed during the loop is also reported here.
    if (!RenderFileClose(render.Out, error)) {
        std::fprintf(stderr, "dsmplay: %s: %s\n", TargetName(target).c_str(), error.c_str());
        return 1;
    }
    if (limited)
        std::fprintf(stderr,
                     "dsmplay: %s: the song never comes back to its start; rendered the first %s "
                     "(choose a length with --seconds)\n",
                     file.Name.c_str(), total.c_str());
    return 0;
}
