#include "tools/dsmplay/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

const char* const Usage =
    "usage: dsmplay [OPTIONS] FILE\n"
    "Plays a DSMF music module (RIFF form type \"DSMF\") on the host's sound device, as a\n"
    "Gravis Ultrasound would, until the song comes back to its start.\n"
    "\n"
    "  --card N        sound device: 0 silent, 1 Sound Blaster, 2 Sound Blaster 2.01,\n"
    "                  3 Sound Blaster Pro, 4 Sound Blaster 16, 5 Gravis Ultrasound (default)\n"
    "  --rate HZ       mixing rate of the Sound Blaster models, 4000-65535 (default 22050)\n"
    "  --config FILE   take the device from a SOUND.CFG file\n"
    "  --loop          play on when the song starts over\n"
    "  --seconds S     stop after S seconds\n"
    "  --wav OUT.wav   render to a WAV file as fast as possible instead of playing\n"
    "  --info          describe the module: song header, orders, instruments, patterns, length\n"
    "  --timeline      print the time of every row the song plays (with --seconds: up to S)\n"
    "  --help          show this text\n";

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
        } else if (o.File.empty()) {
            o.File = arg;
        } else {
            Error = "one module at a time (\"" + o.File + "\" and \"" + arg + "\")";
            return false;
        }
    }
    if (o.File.empty()) {
        Error = "no module file given";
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
