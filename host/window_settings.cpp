/*
 * Turns the window's settings into key=value text and back. Reading fills a copy of the caller's
 * settings line by line and hands it back once the file is through; the first bad line is kept for
 * the report and the others are only counted. Writing builds the whole text first, then replaces
 * the file in one call. Both directions take the scaling names from one function, so a written
 * name is one the reader knows.
 */
#include "host/window_settings.h"

#include "common/replace_file.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Matches exactly: "Yes" or "yes " with a trailing space is refused, and out then keeps its value.
bool YesNo(const std::string& value, bool& out) {
    if (value == "yes" || value == "no") {
        out = value == "yes";
        return true;
    }
    return false;
}

// One line: false, with what is wrong, when it is not a setting.
bool ReadLine(const std::string& line, WindowSettings& s, std::string& wrong) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
        wrong = "not key=value";
        return false;
    }
    // Nothing is trimmed, so "scale = 3" gives the key "scale " and counts as unknown.
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "scaling") {
        if (ScalingFromName(value, s.Mode))
            return true;
        wrong = "scaling is sharp, nearest, integer or crt";
    } else if (key == "scale") {
        int scale = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
        // The end test refuses "3x", where from_chars stops after the 3; a number too large for
        // int shows in ec.
        if (ec == std::errc{} && end == value.data() + value.size() && scale >= 1 && scale <= 16) {
            s.Scale = scale;
            return true;
        }
        wrong = "scale is 1 to 16";
    } else if (key == "aspect") {
        if (YesNo(value, s.Aspect))
            return true;
        wrong = "aspect is yes or no";
    } else if (key == "fullscreen") {
        if (YesNo(value, s.Fullscreen))
            return true;
        wrong = "fullscreen is yes or no";
    } else {
        wrong = "unknown setting";
    }
    return false;
}

} // namespace

const char* ScalingName(Scaling mode) {
    switch (mode) {
    case Scaling::Nearest:
        return "nearest";
    case Scaling::Integer:
        return "integer";
    case Scaling::Crt:
        return "crt";
    // Shares the return below the switch, so a value outside the enum still gets a name.
    case Scaling::Sharp:
        break;
    }
    return "sharp";
}

bool ScalingFromName(const std::string& name, Scaling& mode) {
    // A new scaling must join this list too, or its name will not read back.
    for (const Scaling m : {Scaling::Sharp, Scaling::Nearest, Scaling::Integer, Scaling::Crt})
        if (name == ScalingName(m)) {
            mode = m;
            return true;
        }
    return false;
}

void ReadWindowSettings(const std::string& path, WindowSettings& settings, std::string& report) {
    report.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno != ENOENT)
            report =
                path + ": " + std::strerror(errno) + "; the window's settings are the defaults";
        return;
    }
    // Keys the file lacks keep the caller's values; of a key given twice, the last good line
    // holds.
    WindowSettings read = settings;
    std::string line, first;
    int number = 0, bad = 0;
    while (std::getline(in, line)) {
        number++;
        // Binary mode leaves the '\r' of a CRLF line end, which would make "yes\r" fail the exact
        // match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string wrong;
        if (!ReadLine(line, read, wrong) && bad++ == 0)
            first = "line " + std::to_string(number) + ": " + wrong;
    }
    settings = read;
    if (bad == 1)
        report = path + ": " + first + "; ignored";
    else if (bad > 1)
        report = path + ": " + first + " (and " + std::to_string(bad - 1) +
                 " more bad lines); those are ignored";
}

std::string WindowSettingsText(const WindowSettings& s) {
    std::ostringstream out;
    out << "scaling=" << ScalingName(s.Mode) << "\nscale=" << s.Scale
        << "\naspect=" << (s.Aspect ? "yes" : "no")
        << "\nfullscreen=" << (s.Fullscreen ? "yes" : "no") << "\n";
    return out.str();
}

bool WriteWindowSettings(const std::string& path, const WindowSettings& settings,
                         std::string& error) {
    const std::string text = WindowSettingsText(settings);
    if (ReplaceFile(path.c_str(), reinterpret_cast<const byte*>(text.data()), text.size()))
        return true;
    error = path + ": " + ReplaceErrorText(errno);
    return false;
}
