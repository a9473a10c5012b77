/*
 * Builds the text a player shows on a terminal and writes it to standard error. Wrapped text ends
 * each of its lines, so it stays on the screen, and it clears the row it starts on, which wipes a
 * status line standing there. The status line is composed by one call and drawn by another without
 * a line end, so the next drawing replaces it.
 */
#include "tools/dsmplay/play_screen.h"

#include "music/kit.h"
#include "tools/dsmplay/clock_text.h"

#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Lines of text wrapped to the terminal's width, each put out on a line of its own; the
// lines after the first are indented by indent spaces.
void ShowWrapped(const std::string& text, std::size_t indent = 0) {
    const int width = TerminalWidth() - 1;
    // The indent comes off the room of the first line too: 80 columns and an indent of 6 leave 73
    // for words, so an indented line takes at most 79.
    const std::vector<std::string> lines = WrapWords(text, width - static_cast<int>(indent));
    for (std::size_t k = 0; k < lines.size(); ++k)
        std::fprintf(stderr, "\r\x1b[K%s%s\n", k == 0 ? "" : std::string(indent, ' ').c_str(),
                     lines[k].c_str());
}

} // namespace

int TerminalWidth() {
    winsize ws{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

// Gathers words in line and moves it to lines when the next word would not fit. Runs of spaces
// count as one, and empty text still gives one empty line.
std::vector<std::string> WrapWords(const std::string& text, int width) {
    const auto room = static_cast<std::size_t>(width > 1 ? width : 1);
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        std::string piece =
            text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (piece.empty())
            continue;
        // The 1 is the joining space: with room 10, "abcd" takes "efghi" (4 + 1 + 5 = 10) but not
        // "efghij".
        if (!line.empty() && line.size() + 1 + piece.size() > room) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + piece;
        // With room 3, "abcdefg" gives "abc" and "def"; the "g" stays in line, where the next word
        // can join it.
        while (line.size() > room) { // a word too long for any line
            lines.push_back(line.substr(0, room));
            line.erase(0, room);
        }
    }
    if (!line.empty() || lines.empty())
        lines.push_back(line);
    return lines;
}

std::string StatusText(const std::string& name, double ms, const std::string& total, int percent,
                       bool paused, const std::string& muted, int width) {
    const DSMMusicInfo& info = *DSMGetMusicInfo();
    char full[160], brief[80];
    const std::string extra = muted.empty() ? "" : "  " + muted;
    std::snprintf(full, sizeof full, "order %u/%u  pattern %u  row %2u  %s / %s  vol %d%%%s%s",
                  info.OrderPosition, info.OrderLength, info.PatternNumber, info.PatternRow,
                  ClockText(ms).c_str(), total.c_str(), percent, paused ? "  [paused]" : "",
                  extra.c_str());
    std::snprintf(brief, sizeof brief, "%s / %s %u/%u%s%s", ClockText(ms).c_str(), total.c_str(),
                  info.OrderPosition, info.OrderLength, paused ? " [paused]" : "",
                  muted.empty() ? "" : (" " + muted).c_str());
    // One column stays free so that the cursor does not wrap. The width must be at least 1, since
    // the difference becomes unsigned; TerminalWidth keeps to that.
    const auto room = static_cast<std::size_t>(width - 1);
    const std::string named = name + "  " + full;
    // At 80 columns the room is 79: a 5-character name with a 70-character full text makes 77 and
    // fits; with 75 it makes 82, so the name goes. Only when the full text alone is too long does
    // the brief one stand in.
    std::string line = named.size() <= room ? named : std::strlen(full) <= room ? full : brief;
    if (line.size() > room)
        line.resize(room);
    return line;
}

void ShowStatus(const std::string& line) {
    // Clearing after the text, not before it, removes what a longer line left behind.
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
}

std::string HeaderText(const Tune& t, const std::string& length) {
    char line[200];
    // An overlong title is cut at the buffer's end; the file name and the length are joined
    // outside it and stay whole.
    std::snprintf(line, sizeof line, " (%zu/%zu): \"%s\", %d channel%s, ", t.Number, t.Count,
                  t.Title.c_str(), t.Channels, t.Channels == 1 ? "" : "s");
    return t.File->Name + line + length;
}

void ShowHeader(const Tune& t, const std::string& length, const std::string& card) {
    ShowWrapped(HeaderText(t, length));
    ShowWrapped(card + "; h or ? lists the keys");
}

void ShowKeys() {
    ShowWrapped("keys: space pause, Left/Right order position back/on, Up/Down 10 s on/back, "
                "n/p next/previous file, +/- volume, 1-9 0 mute channels 1-10 (Tab: 11-16), "
                "s digit solo, ! unmute all, v pattern view, < > its channels, m meters, "
                "i song info, PgUp/PgDn scroll it, h or ? these keys, q or Esc quit",
                6);
}
