/*
 * Turns the command line into a DemoOptions in two stages. One pass over argv checks each value by
 * itself and stores it; then the screenshots are sorted and held against the span the run shows,
 * which has to wait for the whole line, as --start and --seconds may stand after --screenshot. The
 * first bad argument ends the parse with its message in error. Fields are written as the pass
 * goes, so the options are fit for use only when ParseDemoOptions returns true.
 */
#include "host/demo_options.h"

#include "host/window_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// The defaults told here (scale 3, sharp, 4:3) are set in DemoOptions, and the option names are
// matched in ParseDemoOptions; a change to either has to be made here too.
const char DemoUsage[] =
    "usage: demo [options]\n"
    "Shows the demo in a window with its music, from the current directory's files\n"
    "(SOUND.CFG, kiksa.tav, leka.tav, galzarit.tav, bambrz.tav, city.tav, kakka.tav).\n"
    "\n"
    "  --headless                 no window and no sound; runs as fast as it can\n"
    "  --silent                   no sound: the silent device, whatever SOUND.CFG names\n"
    "                             (SOUND.CFG is not read); the same timing\n"
    "  --record FILE              record the run to FILE (.mkv or .mp4) through ffmpeg,\n"
    "                             640x480 at 70 frames a second with the card's sound\n"
    "  --progress                 with --record: its progress on standard error even when\n"
    "                             that is not a terminal\n"
    "  --start S                  begin the run at S seconds of the PC's time: the demo runs\n"
    "                             up to there unseen and unheard, then shows and plays\n"
    "                             exactly what a run from the start does from there on\n"
    "  --seconds S                end the run S seconds after its start (at the first\n"
    "                             retrace then), as a normal end: the demo shuts down and\n"
    "                             prints its credits (status 0)\n"
    "  --screenshot SECONDS:FILE  write what the display shows at that time as PNG;\n"
    "                             may be given more than once; one the run ends before\n"
    "                             is not written and makes the status 1\n"
    "  --trace                    print a line on standard error as each scene starts\n"
    "  --fullscreen               start in full screen\n"
    "  --scale N                  window size N x 320 by N x 240, or N x 200 with\n"
    "                             --no-aspect (default 3), at most what fits the desktop\n"
    "  --scaling sharp|nearest|integer|crt\n"
    "                             sharp (default): every row the same height at any size;\n"
    "                             nearest: plain nearest pixel; integer: every row the\n"
    "                             same whole number of rows, as many as fit, the width 4:3\n"
    "                             (or the same multiple with --no-aspect), black around it;\n"
    "                             crt: sharp under scanlines and an aperture mask, as\n"
    "                             bright on average\n"
    "  --no-aspect                square pixels (320 by 200 in proportion), not 4:3\n"
    "  --aspect                   4:3, as the PC's monitor showed it (the default)\n"
    "  --settings FILE            the window's scaling, scale, aspect and full screen from\n"
    "                             FILE (key=value lines), options given here on top, and\n"
    "                             what keys change written back at the end (tav keeps\n"
    "                             window.conf in its folder)\n"
    "  --help                     this text\n"
    "  --version                  the name and version\n"
    "\n"
    "Keys in the window: Esc ends the run, F11 or Alt+Enter toggles full screen,\n"
    "Pause, P or Space pauses the picture and the sound, M mutes and unmutes (the song\n"
    "keeps its time), F9 changes the scaling (sharp, integer, nearest, crt in turn).\n"
    "F12 saves what is shown as demo-NNN.png in the current directory, Shift+F12 the\n"
    "picture as the window shows it (scaled, at its size) as demo-shown-NNN.png.\n"
    "F10 marks where a clip starts, F10 again where it ends: that span of the PC's time\n"
    "is then recorded in the background as demo-clip-NNN.mkv, exactly as --record FILE\n"
    "--start A --seconds D would; the title shows its progress and name. Esc while one\n"
    "is written finishes it first; a signal abandons it and leaves nothing.\n"
    "Left and Right go 10 s back and on (held, they repeat), Page Up and Page Down to\n"
    "the start of the scene before and after, Home to the start; while paused, . (full\n"
    "stop) goes on by one retrace (1/70 s). Each runs the demo again from power-on,\n"
    "unseen, up to the new place; presses in quick succession add up.\n"
    "\n"
    "Closing the window or Esc ends the run as the song's end would: shutdown, credits,\n"
    "status 0; so does --seconds. Ctrl+C, Ctrl+\\, TERM and HUP interrupt it: the demo gives\n"
    "back what it took and finishes a recording as a playable file, prints no credits and\n"
    "ends with 128 + the signal (130, 131, 143, 129).\n"
    "Exit status: 0 after a normal end, 1 when the sound, a file or the recording failed\n"
    "(whatever ended the run), 2 for a bad command line.\n";

namespace {

// Seconds of PC time: a number from 0 to a day.
bool ParseSeconds(const std::string& number, double& seconds) {
    // strtod stops at the first character it cannot use, so end must land on the string's end:
    // "12x" stops at the x and is refused, "1.5" and "1e3" pass. The empty string needs its own
    // test, since there end equals both the start and the end. Infinity and NaN are refused as
    // well. seconds is written even when the result is false.
    char* end = nullptr;
    seconds = std::strtod(number.c_str(), &end);
    return !number.empty() && end == number.c_str() + number.size() && std::isfinite(seconds) &&
           seconds >= 0 && seconds <= 86400;
}

bool ParseScreenshot(const std::string& arg, Screenshot& shot) {
    // The first colon splits the argument, so the path may hold more of them: "12.5:a:b.png" gives
    // 12.5 seconds and the file a:b.png. Nothing before the colon, or nothing after it, is
    // refused.
    const std::size_t colon = arg.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == arg.size())
        return false;
    double seconds = 0;
    if (!ParseSeconds(arg.substr(0, colon), seconds))
        return false;
    shot = {seconds, arg.substr(colon + 1)};
    // The ending is matched in lower case only. shot is already filled in when this is false, and
    // the caller then drops it.
    return shot.Path.ends_with(".png");
}

} // namespace

// Fields whose options are not given keep what the caller put in them. An option given twice takes
// its last value, except --screenshot, which adds one each time.
bool ParseDemoOptions(int argc, const char* const* argv, DemoOptions& o, std::string& error) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        // Says only that another argument follows, not that it looks like a value: in "--scale -1"
        // the -1 is taken as the value and gets the message about the range.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            // The parse goes on after this, so a bad option later on the line still makes the
            // result false.
            o.Help = true;
        } else if (arg == "--version") {
            o.Version = true;
        } else if (arg == "--headless") {
            o.Headless = true;
        } else if (arg == "--silent") {
            o.Silent = true;
        } else if (arg == "--progress") {
            o.Progress = true;
        } else if (arg == "--trace") {
            o.Trace = true;
        } else if (arg == "--fullscreen") {
            o.Fullscreen = true;
        } else if (arg == "--scale" && hasValue) {
            const std::string value = argv[++i];
            int scale = 0;
            // from_chars takes no leading space or plus sign and reports a number too large for
            // int in ec. It stops at the first character that is no digit: "2.5" reads as 2 with
            // end at the dot, and is refused for not reaching the end. The local scale keeps a
            // refused number out of o.Scale.
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), scale);
            if (ec != std::errc{} || end != value.data() + value.size() || scale < 1 ||
                scale > 16) {
                error = "--scale takes a whole number from 1 to 16, not '" + value + "'";
                return false;
            }
            o.Scale = scale;
        } else if (arg == "--scaling" && hasValue) {
            const std::string value = argv[++i];
            if (!ScalingFromName(value, o.Mode)) {
                // The names are written out by hand: a mode added to ScalingFromName has to be
                // added here and to DemoUsage.
                error = "--scaling takes sharp, nearest, integer or crt, not '" + value + "'";
                return false;
            }
        } else if (arg == "--no-aspect") {
            // The later of --no-aspect and --aspect wins.
            o.Aspect = false;
        } else if (arg == "--aspect") {
            o.Aspect = true;
        } else if (arg == "--settings" && hasValue) {
            o.Settings = argv[++i];
        } else if (arg == "--record" && hasValue) {
            o.Record = argv[++i];
            // Only the ending is looked at, in lower case: run.MKV is refused. Whether the file
            // can be written is not tried here.
            if (!o.Record.ends_with(".mkv") && !o.Record.ends_with(".mp4")) {
                error = "--record writes .mkv or .mp4 files, not '" + o.Record + "'";
                return false;
            }
        } else if (arg == "--start" && hasValue) {
            // The increment steps i onto the value, so argv[i] in the message below is the value
            // and not the option.
            if (!ParseSeconds(argv[++i], o.Start)) {
                error = std::string("--start takes a number of seconds from 0 to 86400, not '") +
                        argv[i] + "'";
                return false;
            }
        } else if (arg == "--seconds" && hasValue) {
            // 0 is refused because in o.Seconds it stands for no limit. ParseSeconds comes first,
            // as it sets the number that is then compared.
            if (!ParseSeconds(argv[++i], o.Seconds) || o.Seconds <= 0) {
                error = std::string("--seconds takes a number of seconds above 0, not '") +
                        argv[i] + "'";
                return false;
            }
        } else if (arg == "--screenshot" && hasValue) {
            Screenshot shot;
            if (!ParseScreenshot(argv[++i], shot)) {
                error = std::string("--screenshot takes SECONDS:FILE.png, not '") + argv[i] + "'";
                return false;
            }
            o.Screenshots.push_back(shot);
        } else if (arg == "--scale" || arg == "--scaling" || arg == "--record" ||
                   arg == "--start" || arg == "--seconds" || arg == "--screenshot" ||
                   arg == "--settings") {
            // These names get here only as the last argument, since their branches above need
            // hasValue. A new option with a value has to join this list, or it would be called
            // unknown when its value is left out.
            error = arg + " needs a value";
            return false;
        } else {
            // An argument without dashes ends here too: the demo takes no plain file names.
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // FrontEnd::Retrace takes shots from the front for as long as they are due, so they must be in
    // time order; the checks below also rely on front being the earliest and back the latest.
    // Being stable, the sort leaves shots of the same time in the order they were given.
    std::stable_sort(
        o.Screenshots.begin(), o.Screenshots.end(),
        [](const Screenshot& a, const Screenshot& b) { return a.Seconds < b.Seconds; });
    // Nothing is shown before the start, so there is nothing to take.
    if (!o.Screenshots.empty() && o.Screenshots.front().Seconds < o.Start) {
        // A shot exactly at the start is allowed. Checking the earliest is enough for all of them.
        char line[160];
        std::snprintf(line, sizeof line, "--screenshot at %g s comes before --start %g",
                      o.Screenshots.front().Seconds, o.Start);
        error = line;
        return false;
    }
    // Nor after the end that --seconds sets.
    if (!o.Screenshots.empty() && o.Seconds > 0 &&
        o.Screenshots.back().Seconds > o.Start + o.Seconds) {
        // Shots count from the PC's start, but --seconds counts from --start: with --start 10
        // --seconds 5 the end is at 15, so a shot at 15 passes and one at 15.5 does not. The path
        // can be of any length; snprintf cuts the message to fit the buffer.
        char line[400];
        std::snprintf(
            line, sizeof line, "--screenshot at %g s (%s) comes after the run's end at %g s",
            o.Screenshots.back().Seconds, o.Screenshots.back().Path.c_str(), o.Start + o.Seconds);
        error = line;
        return false;
    }
    // Options that only matter together are not held against each other: --progress without
    // --record passes.
    return true;
}
