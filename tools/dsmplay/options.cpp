#include "tools/dsmplay/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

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
    "  --seconds S     stop after S seconds\n"
    "  --wav OUT.wav   render one module to a WAV file as fast as possible instead of playing;\n"
    "                  it is written beside OUT.wav and replaces it only when complete.\n"
    "                  --wav - writes to standard output: into a pipe the header gives both\n"
    "                  lengths as 0xFFFFFFFF, a stream of unknown length, as common tools\n"
    "                  accept; into a file the lengths are fixed up at the end.\n"
    "                  --wav /dev/null renders and keeps nothing (to time a render)\n"
    "  --info          describe each module: song header, orders, instruments, patterns, length\n"
    "  --timeline      print the time of every row each module plays (with --seconds: up to S)\n"
    "  --quiet         print nothing while playing\n"
    "  --help          show this text\n"
    "\n"
    "A song that never comes back to its start stops after 60 minutes (3600 s); --seconds\n"
    "chooses another length.\n"
    "\n"
    "Keys while playing on a terminal: space pause, Left/Right previous/next order position,\n"
    "+/- volume, q or Esc quit.\n"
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

bool ParseSeconds(const char* text, double& out) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1e6)
        return false;
    out = v;
    return true;
}

} // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& Error) {
    bool cardGiven = false, rateGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const auto value = [&]() -> const char* { return argv[++i]; };
        if (arg == "--help" || arg == "-h") {
            o.Help = true;
            return true;
        } else if (arg == "--loop") {
            o.Loop = true;
        } else if (arg == "--info") {
            o.Info = true;
        } else if (arg == "--timeline") {
            o.Timeline = true;
        } else if (arg == "--quiet" || arg == "-q") {
            o.Quiet = true;
        } else if (arg == "--card" || arg == "--rate" || arg == "--config" || arg == "--wav" ||
                   arg == "--seconds") {
            if (!hasValue) {
                Error = arg + " needs a value";
                return false;
            }
            const char* v = value();
            if (arg == "--card" && !ParseInt(v, 0, 5, o.Card)) {
                Error = "--card takes a number from 0 to 5, not \"" + std::string(v) + "\"";
                return false;
            }
            if (arg == "--rate" && !ParseInt(v, 4000, 65535, o.Rate)) {
                Error = "--rate takes a rate from 4000 to 65535 Hz, not \"" + std::string(v) + "\"";
                return false;
            }
            if (arg == "--seconds" && !ParseSeconds(v, o.Seconds)) {
                Error = "--seconds takes a number of seconds, not \"" + std::string(v) + "\"";
                return false;
            }
            if ((arg == "--config" || arg == "--wav") && *v == '\0') {
                Error = arg + " needs a file name";
                return false;
            }
            cardGiven |= arg == "--card";
            rateGiven |= arg == "--rate";
            if (arg == "--config")
                o.Config = v;
            if (arg == "--wav")
                o.Wav = v;
        } else if (arg.size() > 1 && arg[0] == '-') {
            Error = "unknown option " + arg;
            return false;
        } else if (arg.empty()) {
            Error = "an empty module file name";
            return false;
        } else {
            o.Files.push_back(arg);
        }
    }
    if (o.Files.empty()) {
        Error = "no module file given";
        return false;
    }
    if (std::count(o.Files.begin(), o.Files.end(), "-") > 1) {
        Error = "standard input (-) can be read only once";
        return false;
    }
    if (!o.Wav.empty() && o.Files.size() > 1) {
        Error = "--wav renders one module at a time";
        return false;
    }
    // The null device is a stream as standard output is: rendering into it measures speed.
    if (!o.Wav.empty() && o.Wav != "-" && o.Wav != "/dev/null" &&
        (o.Wav.size() < 5 || strcasecmp(o.Wav.c_str() + o.Wav.size() - 4, ".wav") != 0)) {
        Error = "--wav takes a file name ending in .wav, - for standard output or /dev/null, "
                "not \"" +
                o.Wav + "\"";
        return false;
    }
    if (!o.Config.empty() && (cardGiven || rateGiven)) {
        Error = "--config cannot be used with --card or --rate";
        return false;
    }
    if (o.Info && o.Timeline) {
        Error = "--info and --timeline cannot be used together";
        return false;
    }
    if ((o.Info || o.Timeline) && (!o.Wav.empty() || o.Loop)) {
        Error = "--info and --timeline do not play: no --wav or --loop";
        return false;
    }
    if (!o.Wav.empty() && o.Loop && o.Seconds < 0) {
        Error = "--wav with --loop needs --seconds";
        return false;
    }
    return true;
}
