#include "tools/dsmplay/play_screen.h"

#include "music/kit.h"
#include "tools/dsmplay/clock_text.h"

#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int TerminalWidth() {
    winsize ws{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

// A line of the header, cut to the terminal's width so that it never wraps.
void ShowLine(std::string line) {
    const auto width = static_cast<std::size_t>(TerminalWidth() - 1);
    if (line.size() > width)
        line.resize(width);
    std::fprintf(stderr, "\r\x1b[K%s\n", line.c_str());
}

} // namespace

void ShowStatus(const std::string& name, double ms, const std::string& total, int percent,
                bool paused) {
    const DSMMusicInfo& info = *DSMGetMusicInfo();
    char full[160], brief[80];
    std::snprintf(full, sizeof full, "order %u/%u  pattern %u  row %2u  %s / %s  vol %d%%%s",
                  info.OrderPosition, info.OrderLength, info.PatternNumber, info.PatternRow,
                  ClockText(ms).c_str(), total.c_str(), percent, paused ? "  [paused]" : "");
    std::snprintf(brief, sizeof brief, "%s / %s %u/%u%s", ClockText(ms).c_str(), total.c_str(),
                  info.OrderPosition, info.OrderLength, paused ? " [paused]" : "");
    const auto width = static_cast<std::size_t>(TerminalWidth() - 1);
    const std::string named = name + "  " + full;
    std::string line = named.size() <= width ? named : std::strlen(full) <= width ? full : brief;
    if (line.size() > width)
        line.resize(width);
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
}

void ShowHeader(const Tune& t, const std::string& length, const std::string& card) {
    char line[200];
    std::snprintf(line, sizeof line, " (%zu/%zu): \"%s\", %d channel%s, ", t.Number, t.Count,
                  t.Title.c_str(), t.Channels, t.Channels == 1 ? "" : "s");
    ShowLine(t.File->Name + line + length);
    ShowLine(card + "; h or ? lists the keys");
}

void ShowKeys() {
    std::fputs("\r\x1b[K"
               "keys: space pause, Left/Right order position back/on, Up/Down 10 s on/back,\n"
               "      n/p next/previous file, +/- volume, h or ? these keys, q or Esc quit\n",
               stderr);
}
