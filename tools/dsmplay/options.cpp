#include "tools/dsmplay/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

const char* const Usage =
    "usage: dsmplay [OPTIONS] FILE...\n"
    "Plays DSMF music modules (RIFF form type \"DSMF\") one after another on the host's sound\n"
    "device, as a Gravis Ultrasound would, each once through to where it comes back to its\n"
    "start. FILE - reads a module from standard input.\n"
    "\n"
    "  --card N        sound device: 0 silent, 1 Sound Blaster, 2 Sound Blaster 2.01,\n"
    "                  3 Sound Blaster Pro, 4 Sound Blaster 16, 5 Gravis Ultrasound (default)\n"
    "  --rate HZ       mixing rate of the Sound Blaster models, 4000-65535 (default 22050)\n"
    "  --config FILE   take the device from a SOUND.CFG file (the 8 bytes setuppi writes)\n"
    "  --loop          play on when the song starts over\n"
    "  --seconds S     stop after S seconds (more than 0)\n"
    "  --out FILE      render one module to FILE as fast as possible instead of playing,\n"
    "                  as its name ends: .wav, .flac (lossless) or .ogg (Ogg Vorbis); it is\n"
    "                  written beside FILE and replaces it only when complete.\n"
    "                  --out - writes WAV to standard output: into a pipe the header gives\n"
    "                  both lengths as 0xFFFFFFFF, a stream of unknown length, as common\n"
    "                  tools accept; into a file the lengths are fixed up at the end.\n"
    "                  --out /dev/null renders and keeps nothing (to time a render)\n"
    "  --wav FILE      the same for a WAV file (a name ending in .wav, - or /dev/null)\n"
    "  --render        render every module to a file of its own name beside it (a.dsm to\n"
    "                  a.wav), each replaced only when complete\n"
    "  --format F      what --render writes: wav (default), flac or ogg\n"
    "  --out-dir DIR   --render writes into DIR instead\n"
    "  --info          describe each module: song header, orders, instruments, patterns, length\n"
    "  --timeline      print the time of every row each module plays (with --seconds: up to S)\n"
    "  --quiet         print nothing while playing\n"
    "  --help          show this text\n"
    "\n"
    "A song that never comes back to its start stops after 60 minutes (3600 s); --seconds\n"
    "chooses another length.\n"
    "\n"
    "Keys while playing on a terminal (also with the module on standard input): space pause,\n"
    "Left/Right previous/next order position, Up/Down 10 s on/back, n/p next/previous file,\n"
    "+/- volume, h or ? the keys, q or Esc quit.\n"
    "\n"
    "Exit status: 0 done, 1 a module could not be read, played or written, 2 wrong options,\n"
    "128+N stopped by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP).\n";

namespace {

bool ParseInt(const char* text, long low, long high, int& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The longest length taken: what a 32-bit count of seconds holds, 136 years. A render stops
// sooner where its file's format can hold no more, and says so.
constexpr double MaxSeconds = 4294967295.0;

// A length in seconds: more than 0, at most MaxSeconds. A number past it sets tooLong.
bool ParseSeconds(const char* text, double& out, bool& tooLong) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if ((errno != 0 && errno != ERANGE) || end == text || *end != '\0' || std::isnan(v) || v <= 0)
        return false;
    tooLong = v > MaxSeconds;
    if (tooLong)
        return false;
    out = v;
    return true;
}

bool ParseFormat(const std::string& text, RenderFormat& out) {
    for (const RenderFormat f : {RenderFormat::Wav, RenderFormat::Flac, RenderFormat::OggVorbis})
        if (text == FormatEnding(f) + 1) {
            out = f;
            return true;
        }
    return false;
}

bool TakesValue(const std::string& arg) {
    return arg == "--card" || arg == "--rate" || arg == "--config" || arg == "--wav" ||
           arg == "--out" || arg == "--seconds" || arg == "--format" || arg == "--out-dir";
}

// One option that takes a value.
bool ParseValue(const std::string& arg, const char* v, Options& o, std::string& error) {
    const std::string quoted = "\"" + std::string(v) + "\"";
    bool tooLong = false;
    if (arg == "--card" && !ParseInt(v, 0, 5, o.Card))
        error = "--card takes a number from 0 to 5, not " + quoted;
    else if (arg == "--rate" && !ParseInt(v, 4000, 65535, o.Rate))
        error = "--rate takes a rate from 4000 to 65535 Hz, not " + quoted;
    else if (arg == "--seconds" && !ParseSeconds(v, o.Seconds, tooLong))
        error = tooLong ? "--seconds takes at most 4294967295 seconds, not " + quoted
                        : "--seconds takes a number of seconds more than 0, not " + quoted;
    else if (arg == "--format" && !ParseFormat(v, o.Format))
        error = "--format takes wav, flac or ogg, not " + quoted;
    else if (*v == '\0')
        error = arg + " needs a file name";
    else if (arg == "--config")
        o.Config = v;
    else if (arg == "--out" || arg == "--wav") {
        RenderFormat format{};
        const bool named = FormatOfName(v, format);
        if (!o.Out.empty())
            error = "one --out or --wav at a time";
        else if (arg == "--wav" && (!named || format != RenderFormat::Wav))
            error =
                "--wav takes a file name ending in .wav, - for standard output or /dev/null, not " +
                quoted;
        else if (!named)
            error = arg + " takes a file name ending in .wav, .flac or .ogg, - or /dev/null, not " +
                    quoted;
        o.Out = v;
    } else if (arg == "--out-dir")
        o.OutDir = v;
    return error.empty();
}

// Options that do not go together, or a batch whose outputs would collide.
bool CheckTogether(const Options& o, bool deviceGiven, bool formatGiven, std::string& error) {
    const bool rendering = !o.Out.empty() || o.Render;
    if (o.Files.empty())
        error = "no module file given";
    else if (std::count(o.Files.begin(), o.Files.end(), "-") > 1)
        error = "standard input (-) can be read only once";
    else if (!o.Out.empty() && o.Render)
        error = "--out and --render cannot be used together";
    else if (!o.Out.empty() && o.Files.size() > 1)
        error = "--out renders one module; --render renders each of several";
    else if ((formatGiven || !o.OutDir.empty()) && !o.Render)
        error = "--format and --out-dir go with --render";
    else if (o.Render && std::count(o.Files.begin(), o.Files.end(), "-") > 0)
        error = "--render names each file after its module: use --out FILE for standard input";
    else if (!o.Config.empty() && deviceGiven)
        error = "--config cannot be used with --card or --rate";
    else if (o.Info && o.Timeline)
        error = "--info and --timeline cannot be used together";
    else if ((o.Info || o.Timeline) && (rendering || o.Loop))
        error = "--info and --timeline do not play: no --out, --render or --loop";
    else if (rendering && o.Loop && o.Seconds < 0)
        error = "rendering with --loop needs --seconds";
    if (!error.empty() || !o.Render)
        return error.empty();
    std::set<std::string> targets;
    for (const std::string& file : o.Files)
        if (!targets.insert(RenderTarget(o, file)).second) {
            error = "two modules would render to " + RenderTarget(o, file);
            return false;
        }
    return true;
}

} // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    bool deviceGiven = false, formatGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o.Help = true;
            return true;
        } else if (arg == "--loop") {
            o.Loop = true;
        } else if (arg == "--info") {
            o.Info = true;
        } else if (arg == "--timeline") {
            o.Timeline = true;
        } else if (arg == "--render") {
            o.Render = true;
        } else if (arg == "--quiet" || arg == "-q") {
            o.Quiet = true;
        } else if (TakesValue(arg)) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            if (!ParseValue(arg, argv[++i], o, error))
                return false;
            deviceGiven |= arg == "--card" || arg == "--rate";
            formatGiven |= arg == "--format";
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (arg.empty()) {
            error = "an empty module file name";
            return false;
        } else {
            o.Files.push_back(arg);
        }
    }
    return CheckTogether(o, deviceGiven, formatGiven, error);
}

std::string RenderTarget(const Options& o, const std::string& module) {
    const std::size_t slash = module.rfind('/');
    std::string folder = slash == std::string::npos ? "" : module.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? module : module.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    if (!o.OutDir.empty())
        folder = o.OutDir.back() == '/' ? o.OutDir : o.OutDir + "/";
    return folder + name + FormatEnding(o.Format);
}
