/*
 * Turns the command line into an Options and refuses what is malformed or contradictory.
 * ParseOptions walks argv once: file names go into Files, flags to ParseFlag and options with a
 * value to ParseValue, while a Given notes which kinds were present. CheckTogether runs last, on
 * the finished result, so it does not matter to it in which order the options were typed. A
 * refusal returns false with its message in error, which has to be empty on entry because
 * ParseValue and CheckTogether take a non-empty error as failure. RenderTarget derives the output
 * names and also serves the check for colliding ones.
 */
#include "tools/dsmplay/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

// The limits named here are plain text, not built from the code: the ranges are enforced in
// ParseValue and the 3600 s is LongestSong, so a limit changed there has to be changed here too.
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
    "  --start S       begin S seconds into the song (a render from S is that span of the\n"
    "                  whole render)\n"
    "  --start-order N begin at order position N\n"
    "  --mute LIST     silence channels, such as 2,5-8 (counted from 1)\n"
    "  --solo LIST     silence every channel but these\n"
    "  --pattern       start with the pattern view shown\n"
    "  --info          describe each module: song header, orders, instruments, patterns, length\n"
    "  --patterns      with --info, also list every pattern's rows\n"
    "  --timeline      print the time of every row each module plays (with --seconds: up to S)\n"
    "  --quiet         print nothing while playing\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "An option's value may also follow an equals sign (--card=1); -- ends the options.\n"
    "\n"
    "A song that never comes back to its start stops after 60 minutes (3600 s); --seconds\n"
    "chooses another length.\n"
    "\n"
    "Keys while playing on a terminal (also with the module on standard input): space pause,\n"
    "Left/Right previous/next order position, Up/Down 10 s on/back, n/p next/previous file,\n"
    "+/- volume, 1-9 and 0 mute channels 1-10 (Tab: 11-16), s and a digit solo, ! all on,\n"
    "v pattern view, < > its channels, m meters, i song info (PgUp/PgDn scroll it), h or ?\n"
    "the keys, q or Esc quit.\n"
    "\n"
    "Exit status: 0 done, 1 a module could not be read, played or written, 2 wrong options,\n"
    "128+N stopped by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP).\n";

namespace {

// Accepts the text only if all of it is one decimal number: end == text means there were no
// digits, and a character left at end means something follows them, as in "5x". errno is cleared
// first because strtol sets it on overflow but does not reset it on success. The range is tested
// while the value is still a long, before the cast to int, and out keeps its old value on failure.
bool ParseInt(const char* text, long low, long high, int& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

// A length in seconds: more than 0 (or, with zero, 0 too), at most a million.
bool ParseSeconds(const char* text, double& out, bool zero = false) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod also reads "inf" and "nan". A NaN would slip through the comparisons, which are all
    // false for it, so isfinite has to turn it away.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) || v < 0 ||
        (v == 0 && !zero) || v > 1e6)
        return false;
    out = v;
    return true;
}

// Channels as 1,3,5-8 (each 1 to 16), bit k for channel k + 1.
bool ParseChannels(const std::string& text, std::uint16_t& out) {
    // Each call starts from no channels; a list refused halfway leaves the channels before the bad
    // item set.
    out = 0;
    std::size_t at = 0;
    // With <= the loop also sees the empty item after a trailing comma, so "2," and an empty list
    // are refused by ParseInt. After the last item, at is size() + 1 and the loop ends.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        int first = 0, last = 0;
        // Without a dash, dash is npos and substr gives the whole item.
        if (!ParseInt(item.substr(0, dash).c_str(), 1, 16, first))
            return false;
        // A single channel is a range of one; a range running backwards, such as 8-5, is refused
        // below.
        last = first;
        if (dash != std::string::npos &&
            (!ParseInt(item.substr(dash + 1).c_str(), 1, 16, last) || last < first))
            return false;
        // For "2,5-8" this sets bit 1 and then bits 4 to 7, giving 0x00F2.
        for (int c = first; c <= last; ++c)
            out = static_cast<std::uint16_t>(out | 1u << (c - 1));
        at = comma + 1;
    }
    return true;
}

bool ParseFormat(const std::string& text, RenderFormat& out) {
    // The + 1 skips the dot of the ending, so that "wav" matches ".wav".
    for (const RenderFormat f : {RenderFormat::Wav, RenderFormat::Flac, RenderFormat::OggVorbis})
        if (text == FormatEnding(f) + 1) {
            out = f;
            return true;
        }
    return false;
}

// ParseOptions asks this before it takes the next argument as a value. A new option has to be
// listed here and also handled in ParseValue, which returns true without storing anything for a
// name it does not know.
bool TakesValue(const std::string& arg) {
    return arg == "--card" || arg == "--rate" || arg == "--config" || arg == "--wav" ||
           arg == "--out" || arg == "--seconds" || arg == "--format" || arg == "--out-dir" ||
           arg == "--start" || arg == "--start-order" || arg == "--mute" || arg == "--solo";
}

// Options whose value is a file or folder name.
bool TakesName(const std::string& arg) {
    // ParseValue uses this to part the names from the values it has already parsed, so that only
    // names reach its test for an empty string.
    return arg == "--config" || arg == "--wav" || arg == "--out" || arg == "--out-dir";
}

// An option without a value; false for none such.
bool ParseFlag(const std::string& arg, Options& o) {
    // Only help and quiet have one-letter forms, and these do not combine: -hq is an unknown
    // option.
    if (arg == "--help" || arg == "-h")
        o.Help = true;
    else if (arg == "--version")
        o.Version = true;
    else if (arg == "--loop")
        o.Loop = true;
    else if (arg == "--info")
        o.Info = true;
    else if (arg == "--patterns")
        o.Patterns = true;
    else if (arg == "--pattern")
        o.Pattern = true;
    else if (arg == "--timeline")
        o.Timeline = true;
    else if (arg == "--render")
        o.Render = true;
    else if (arg == "--quiet" || arg == "-q")
        o.Quiet = true;
    else
        return false;
    return true;
}

// One option that takes a value.
bool ParseValue(const std::string& arg, const char* v, Options& o, std::string& error) {
    const std::string quoted = "\"" + std::string(v) + "\"";
    // The parsing happens inside the conditions. A branch with a message is entered only when its
    // parser refuses the text; an accepted value is already stored in o while the chain falls on
    // to the !TakesName branch, which reports success.
    if (arg == "--card" && !ParseInt(v, 0, 5, o.Card))
        error = "--card takes a number from 0 to 5, not " + quoted;
    else if (arg == "--rate" && !ParseInt(v, 4000, 65535, o.Rate))
        error = "--rate takes a rate from 4000 to 65535 Hz, not " + quoted;
    else if (arg == "--seconds" && !ParseSeconds(v, o.Seconds))
        error = "--seconds takes a number of seconds more than 0, not " + quoted;
    else if (arg == "--start" && !ParseSeconds(v, o.StartSeconds, true))
        error = "--start takes a number of seconds from 0, not " + quoted;
    else if (arg == "--start-order" && !ParseInt(v, 0, 127, o.StartOrder))
        error = "--start-order takes an order position from 0 to 127, not " + quoted;
    else if ((arg == "--mute" || arg == "--solo") && !ParseChannels(v, o.Muted))
        error = arg + " takes channels from 1 to 16 such as 2,5-8, not " + quoted;
    else if (arg == "--solo")
        o.Muted = static_cast<std::uint16_t>(~o.Muted);
    else if (arg == "--format" && !ParseFormat(v, o.Format))
        error = "--format takes wav, flac or ogg, not " + quoted;
    else if (!TakesName(arg))
        return true;
    else if (*v == '\0')
        error = arg + " needs a file name";
    else if (arg == "--config")
        o.Config = v;
    else if (arg == "--out" || arg == "--wav") {
        // A non-empty Out is the mark that an earlier --out or --wav was given, so it is tested
        // before the new name is stored below.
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
    // The name may have been stored even when it was refused, so only error tells success from
    // failure.
    return error.empty();
}

// Which options the command line gave.
struct Given {
    // Needed because a value equal to its default looks like an absent option in Options:
    // "--format wav" without --render is refused although Format is Wav either way, and "--start
    // 0" still counts as a start.
    bool Device = false, Rate = false, Format = false, Start = false, StartOrder = false,
         Channels = false;
};

// The reason a --rate does not apply to the card chosen; empty when it does.
std::string RateRefusal(int card) {
    // Card is 5 unless something changes it, so --rate without --card is refused here as well.
    if (card == 5)
        return "the Gravis Ultrasound always mixes at 44100 Hz: --rate is for the Sound Blaster "
               "models (--card 1 to 4)";
    if (card == 0)
        return "the silent device mixes nothing: --rate is for the Sound Blaster models "
               "(--card 1 to 4)";
    return "";
}

// Options that do not go together, or a batch whose outputs would collide.
bool CheckTogether(const Options& o, const Given& given, std::string& error) {
    const bool rendering = !o.Out.empty() || o.Render;
    const bool describing = o.Info || o.Timeline;
    // The first rule broken gives the message, and the rules after it are not tested.
    if (o.Files.empty())
        error = "no module file given";
    else if (std::count(o.Files.begin(), o.Files.end(), "-") > 1)
        error = "standard input (-) can be read only once";
    else if (!o.Out.empty() && o.Render)
        error = "--out and --render cannot be used together";
    else if (!o.Out.empty() && o.Files.size() > 1)
        error = "--out renders one module; --render renders each of several";
    else if ((given.Format || !o.OutDir.empty()) && !o.Render)
        error = "--format and --out-dir go with --render";
    else if (o.Render && std::count(o.Files.begin(), o.Files.end(), "-") > 0)
        error = "--render names each file after its module: use --out FILE for standard input";
    else if (!o.Config.empty() && given.Device)
        error = "--config cannot be used with --card or --rate";
    else if (given.Rate && !RateRefusal(o.Card).empty())
        error = RateRefusal(o.Card);
    else if (given.Start && given.StartOrder)
        error = "--start and --start-order cannot be used together";
    else if (describing && (given.Start || given.StartOrder || given.Channels || o.Pattern))
        error = "--info and --timeline do not play: no --start, --start-order, --mute, --solo "
                "or --pattern";
    else if (o.Patterns && !o.Info)
        error = "--patterns goes with --info";
    else if (o.Info && o.Timeline)
        error = "--info and --timeline cannot be used together";
    else if ((o.Info || o.Timeline) && (rendering || o.Loop))
        error = "--info and --timeline do not play: no --out, --render or --loop";
    else if (rendering && o.Loop && o.Seconds < 0)
        error = "rendering with --loop needs --seconds";
    // Only --render writes several files, so only a batch that passed the rules above needs its
    // names compared.
    if (!error.empty() || !o.Render)
        return error.empty();
    std::set<std::string> targets;
    // With --out-dir out, x/a.dsm and y/a.dsm both become out/a.wav, and the later render would
    // replace the earlier. insert gives false in second when the name is already in the set, which
    // also catches a module listed twice.
    for (const std::string& file : o.Files)
        if (!targets.insert(RenderTarget(o, file)).second) {
            error = "two modules would render to " + RenderTarget(o, file);
            return false;
        }
    return true;
}

} // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    Given given;
    bool options = true; // until --
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // --name=value is --name value.
        const std::size_t equals = arg.find('=');
        // Only arguments starting with two dashes are split, so a module called a=b.dsm stays
        // whole. The split is at the first equals sign: --out=a=b.wav has the value a=b.wav.
        const bool joined = options && arg.rfind("--", 0) == 0 && equals != std::string::npos;
        const std::string value = joined ? arg.substr(equals + 1) : "";
        if (joined)
            arg.resize(equals);
        // The !joined keeps "--=x", whose name part is also "--", from ending the options; it ends
        // up as an unknown option. After a real -- even names starting with a dash are files,
        // while a lone - is a file on either side of it.
        if (arg == "--" && options && !joined) {
            options = false;
        } else if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            if (arg.empty()) {
                error = "an empty module file name";
                return false;
            }
            o.Files.push_back(arg);
        } else if (ParseFlag(arg, o)) {
            // ParseFlag matched the name alone, so --loop=1 gets this far and is refused here.
            if (joined) {
                error = arg + " takes no value";
                return false;
            }
            // Returns before CheckTogether, which would otherwise complain that no module file was
            // given. Arguments after this one are not looked at.
            if (o.Help || o.Version)
                return true;
        } else if (TakesValue(arg)) {
            if (!joined && i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            // Both options write the same Muted mask, so a second one would silently replace the
            // first.
            const bool channels = arg == "--mute" || arg == "--solo";
            if (channels && given.Channels) {
                error = "one --mute or --solo at a time";
                return false;
            }
            // The next argument is taken whatever it looks like, which lets "--out -" work; ++i
            // keeps the loop from reading it again as an option or file.
            if (!ParseValue(arg, joined ? value.c_str() : argv[++i], o, error))
                return false;
            // --rate counts as choosing the device too, so --config excludes both.
            given.Device |= arg == "--card" || arg == "--rate";
            given.Rate |= arg == "--rate";
            given.Format |= arg == "--format";
            given.Start |= arg == "--start";
            given.StartOrder |= arg == "--start-order";
            given.Channels |= channels;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return CheckTogether(o, given, error);
}

// The folder keeps its slash, and the ending is sought only in the name after it, so a dot in a
// folder does not count: v1.2/song gives v1.2/song.wav. Only the last ending goes: a.b.dsm gives
// a.b.wav.
std::string RenderTarget(const Options& o, const std::string& module) {
    const std::size_t slash = module.rfind('/');
    std::string folder = slash == std::string::npos ? "" : module.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? module : module.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place belongs to the name: .dsm becomes .dsm.wav, not a bare ending.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    // OutDir replaces the module's folder altogether, and gets a slash only if it does not end in
    // one.
    if (!o.OutDir.empty())
        folder = o.OutDir.back() == '/' ? o.OutDir : o.OutDir + "/";
    return folder + name + FormatEnding(o.Format);
}
