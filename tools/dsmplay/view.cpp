#include "tools/dsmplay/view.h"

#include "music/player.h"
#include "music/voice.h"
#include "tools/dsmplay/info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int RowNumberWidth = 3; // the marker and the row's two digits
constexpr int ChannelWidth = CellWidth + 1;
constexpr const char* Reverse = "\x1b[7m";
constexpr const char* Plain = "\x1b[0m";

void TerminalSize(int& width, int& height) {
    winsize ws{};
    width = 80;
    height = 24;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        width = ws.ws_col;
        height = ws.ws_row;
    }
}

std::string Cut(std::string line, int width) {
    if (static_cast<int>(line.size()) > width)
        line.resize(static_cast<std::size_t>(std::max(width, 0)));
    return line;
}

int SongChannels(const DSM& m) {
    return std::min<int>(m.Song.NumChannels, 16);
}

// The channels that fit beside the row numbers, and the first of them kept in range.
int ChannelsShown(ViewScreen& v, int channels, int width) {
    const int fit = std::max(1, (width - RowNumberWidth) / ChannelWidth);
    const int shown = std::min(fit, channels);
    v.First = std::clamp(v.First, 0, std::max(0, channels - shown));
    return shown;
}

std::string Bar(double share, int width) {
    const int full = static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * width));
    return std::string(static_cast<std::size_t>(full), '#') +
           std::string(static_cast<std::size_t>(width - full), ' ');
}

// The pattern playing: a title, then its rows around the one playing, which stands on the
// middle line.
void PatternLines(ViewScreen& v, const ViewFrame& f, int width, int rows,
                  std::vector<std::string>& out) {
    const DSMMusicInfo& info = *DSMGetMusicInfo();
    const int channels = SongChannels(*f.Module);
    const int shown = ChannelsShown(v, channels, width);
    // The rows' texts are made once for each pattern and set of channels shown.
    if (v.GridNumber != info.PatternNumber || v.RowsFirst != v.First || v.RowsShown != shown) {
        if (v.GridNumber != info.PatternNumber)
            v.Grid = ReadPattern(f.Module->Patt[info.PatternNumber & 0x7F]);
        v.GridNumber = info.PatternNumber;
        v.RowsFirst = v.First;
        v.RowsShown = shown;
        v.Rows.clear();
        for (int row = 0; row < PatternRowCount; ++row)
            v.Rows.push_back(RowText(row, v.Grid[static_cast<std::size_t>(row)], v.First, shown));
    }
    const int hidden = channels - shown;
    // "channels 3-4", or "ch 3-4" where the longer word leaves no room.
    std::string line;
    for (const char* name : {"channels", "ch"}) {
        char title[120];
        std::snprintf(title, sizeof title, "pattern %u, %s %d-%d", info.PatternNumber, name,
                      v.First + 1, v.First + shown);
        line = title;
        if (hidden > 0)
            line += " (+" + std::to_string(hidden) + (hidden == 1 ? " channel)" : " channels)");
        if (static_cast<int>(line.size()) <= width)
            break;
    }
    out.push_back(Cut(line, width));
    const int middle = (rows - 1) / 2;
    for (int k = 0; k < rows - 1; ++k) {
        const int row = info.PatternRow - middle + k;
        if (row < 0 || row >= PatternRowCount) {
            out.emplace_back();
            continue;
        }
        // One channel is shown however narrow the terminal: its row is cut to fit.
        const bool playing = row == info.PatternRow;
        const std::string text =
            Cut((playing ? ">" : " ") + v.Rows[static_cast<std::size_t>(row)], width);
        out.push_back(playing && !text.empty() ? Reverse + text + Plain : text);
    }
}

// A bar per channel under its cells, for the loudest its voice mixed since the last draw,
// then the output's peaks.
void MeterLines(ViewScreen& v, const ViewFrame& f, int width, std::vector<std::string>& out) {
    const int channels = SongChannels(*f.Module);
    const int shown = ChannelsShown(v, channels, width);
    std::string line(RowNumberWidth, ' ');
    for (int c = v.First; c < v.First + shown; ++c) {
        const bool muted = (f.Muted >> c & 1) != 0;
        line += "|" + (muted ? std::string("    muted    ")
                             : Bar(DSMVoiceLevels[c] / double{DSMFullLevel}, CellWidth));
    }
    out.push_back(Cut(line, width));
    std::fill(std::begin(DSMVoiceLevels), std::end(DSMVoiceLevels), std::uint16_t{0});
    const int bar = std::max(1, (width - 10) / 2);
    const double left = f.OutPeak != nullptr ? f.OutPeak[0] : 0;
    const double right = f.OutPeak != nullptr ? f.OutPeak[1] : 0;
    out.push_back(Cut("out L " + Bar(left, bar) + " R " + Bar(right, bar), width));
    if (f.OutPeak != nullptr)
        f.OutPeak[0] = f.OutPeak[1] = 0;
}

// The song: its name and channels, the order list with the position playing in brackets,
// wrapped at the width, and the instruments.
std::vector<std::string> InfoLines(const DSM& m, int width) {
    const DSMSong& s = m.Song;
    const DSMMusicInfo& info = *DSMGetMusicInfo();
    std::vector<std::string> lines;
    int insts = 0;
    for (const DSMInst* i : m.Inst)
        insts += i != nullptr;
    lines.push_back("\"" + FieldText(s.SongName, sizeof s.SongName) + "\", " +
                    std::to_string(s.NumChannels) + " channels, " +
                    std::to_string(info.OrderLength) + " orders, " + std::to_string(insts) +
                    " instruments");
    std::string line = "orders:";
    for (int o = 0; o < info.OrderLength; ++o) {
        char entry[8];
        std::snprintf(entry, sizeof entry, o == info.OrderPosition ? "[%02X]" : " %02X ",
                      s.Orders[o]);
        if (static_cast<int>(line.size() + 4) > width) {
            lines.push_back(line);
            line = "       ";
        }
        line += entry;
    }
    lines.push_back(line);
    lines.push_back(" #  name                         length  loop         vol   rate");
    for (int k = 0; k < DSMMaxInsts; ++k) {
        const DSMInst* i = m.Inst[k];
        if (i == nullptr)
            continue;
        const std::string loop = LoopText(*i);
        char text[160];
        std::snprintf(text, sizeof text, "%3d %-28s %6u  %-11s  %3u  %5u", k + 1,
                      FieldText(i->SampleName, sizeof i->SampleName).c_str(), i->Length,
                      loop.c_str(), i->Volume, i->MidCRate);
        lines.emplace_back(text);
    }
    for (std::string& l : lines)
        l = Cut(l, width);
    return lines;
}

// When the pattern's rows have moved on by one, the terminal scrolls them up a line (in a
// scrolling region of their own), and drawn follows, so that only the lines that differ
// after it are written: the row coming in and the two whose mark changes.
std::string ScrollRows(std::vector<std::string>& drawn, const std::vector<std::string>& lines,
                       int top, int count) {
    if (count < 2)
        return "";
    int same = 0, moved = 0;
    for (int k = top; k < top + count; ++k) {
        const auto at = static_cast<std::size_t>(k);
        same += drawn[at] == lines[at];
        moved += k + 1 < top + count && drawn[at + 1] == lines[at];
    }
    if (moved <= same)
        return "";
    const auto first = drawn.begin() + top;
    std::rotate(first, first + 1, first + count);
    drawn[static_cast<std::size_t>(top + count - 1)].clear();
    return "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(top + count) + "r\x1b[S\x1b[r";
}

} // namespace

bool ViewOn(const ViewScreen& v) {
    return v.Pattern || v.Meters || v.Info;
}

std::vector<std::string> ViewLines(ViewScreen& v, const ViewFrame& f, int width, int height) {
    // One column is kept free, so that no line ever makes the terminal wrap or scroll.
    width -= 1;
    v.RowsTop = v.RowsCount = 0;
    std::vector<std::string> lines;
    lines.push_back(Cut(f.Header, width));
    const int meters = v.Meters ? 2 : 0;
    const int area = std::max(0, height - 2 - meters);
    if (v.Info) {
        const std::vector<std::string> info = InfoLines(*f.Module, width);
        v.Scroll = std::clamp(v.Scroll, 0, std::max(0, static_cast<int>(info.size()) - area));
        for (int k = 0; k < area; ++k) {
            const auto at = static_cast<std::size_t>(v.Scroll + k);
            lines.push_back(at < info.size() ? info[at] : "");
        }
    } else if (v.Pattern && area > 0) {
        PatternLines(v, f, width, area, lines);
        v.RowsTop = 2;
        v.RowsCount = area - 1;
    } else {
        lines.resize(lines.size() + static_cast<std::size_t>(area));
    }
    if (v.Meters)
        MeterLines(v, f, width, lines);
    lines.push_back(Cut(f.Status, width));
    lines.resize(static_cast<std::size_t>(std::max(height, 0)));
    return lines;
}

bool ViewDraw(ViewScreen& v, const ViewFrame& f) {
    DSMMeasureLevels = v.Meters;
    if (!ViewOn(v)) {
        ViewLeave(v);
        return false;
    }
    int width = 0, height = 0;
    TerminalSize(width, height);
    std::string out;
    if (!v.Shown || width != v.Width || height != v.Height) {
        out += v.Shown ? "\x1b[2J" : "\x1b[?1049h\x1b[?25l\x1b[2J";
        v.Shown = true;
        v.Width = width;
        v.Height = height;
        v.Drawn.clear();
    }
    const int top = v.RowsTop, count = v.RowsCount;
    const std::vector<std::string> lines = ViewLines(v, f, width, height);
    if (v.RowsTop == top && v.RowsCount == count && v.Drawn.size() == lines.size())
        out += ScrollRows(v.Drawn, lines, top, count);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k < v.Drawn.size() && v.Drawn[k] == lines[k])
            continue;
        out += "\x1b[" + std::to_string(k + 1) + ";1H" + lines[k] + "\x1b[K";
    }
    v.Drawn = lines;
    if (!out.empty()) {
        std::fputs(out.c_str(), stderr);
        std::fflush(stderr);
    }
    return true;
}

void ViewLeave(ViewScreen& v) {
    DSMMeasureLevels = false;
    if (!v.Shown)
        return;
    std::fputs("\x1b[?25h\x1b[?1049l", stderr);
    std::fflush(stderr);
    v.Shown = false;
    v.Drawn.clear();
}
