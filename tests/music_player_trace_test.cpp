// The player against per-row and per-tick traces of small modules, written by hand from the
// playing rules (tests/data/traces). Each trace opens with a line naming its columns; a
// mismatch names the trace, the row and the columns that differ.
#include "music/player.h"
#include "music/voice.h"
#include "tests/support/module_builder.h"
#include "tools/dsmplay/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends in a slash because ReadTrace appends the bare trace name to it.
const std::string TraceDir = std::string(SOURCE_DIR) + "/tests/data/traces/";

using Fields = std::vector<std::string>;

// A trace: the columns its first line names, then one line of fields per row.
struct Trace {
    Fields Columns;
    // Rows are not padded or checked against Columns, so a row may be shorter or longer than the
    // header; Differences handles both.
    std::vector<Fields> Rows;
};

// Splits on runs of white space, so a trace file may line up its columns with extra spaces.
Fields Split(const std::string& line) {
    std::istringstream in(line);
    Fields out;
    for (std::string field; in >> field;)
        out.push_back(field);
    return out;
}

// Lines starting with # are comments.
Trace Parse(std::istream& in) {
    Trace t;
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first line that is neither empty nor a comment becomes the header; those after it
        // become rows.
        if (header)
            t.Columns = Split(line);
        else
            t.Rows.push_back(Split(line));
        header = false;
    }
    return t;
}

Trace ReadTrace(const std::string& name) {
    std::ifstream in(TraceDir + name + ".txt");
    // An EXPECT because an ASSERT cannot return from a function with a result. With the file
    // missing, the test goes on with an empty trace, and Differences then reports the columns as
    // well.
    EXPECT_TRUE(in) << name << ": no file " << TraceDir << name << ".txt";
    return Parse(in);
}

Trace ParseText(const std::string& text) {
    std::istringstream in(text);
    return Parse(in);
}

std::string Joined(const Fields& f) {
    std::string out;
    for (const std::string& s : f)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

// What differs between the trace and what the player did, or "" when nothing does: the
// trace's name first, then each row that differs (by its number and first column) with the
// columns that differ, at most a few rows.
std::string Differences(const std::string& name, const Trace& want, const Trace& got) {
    std::ostringstream out;
    // Rows are matched by field position, so under different columns a row by row comparison would
    // mean nothing.
    if (want.Columns != got.Columns) {
        out << name << ": the trace's columns are \"" << Joined(want.Columns)
            << "\", the test writes \"" << Joined(got.Columns) << "\"";
        return out.str();
    }
    int shown = 0, differing = 0;
    // The longer of the two sets the count, so rows missing at the end of either side are reported
    // too.
    const std::size_t rows = std::max(want.Rows.size(), got.Rows.size());
    for (std::size_t r = 0; r < rows; ++r) {
        // Stands in for a row that one side lacks. Two empty rows compare equal and are skipped,
        // so below this check at least one of w and g has a first field to print.
        const Fields none;
        const Fields& w = r < want.Rows.size() ? want.Rows[r] : none;
        const Fields& g = r < got.Rows.size() ? got.Rows[r] : none;
        if (w == g)
            continue;
        ++differing;
        // Rows past the fourth are counted but not printed: with 10 differing rows, 4 are shown
        // and the last line says 6 more.
        if (shown == 4)
            continue;
        ++shown;
        out << name << ": row " << r << " (" << want.Columns[0] << ' ' << (w.empty() ? g[0] : w[0])
            << "):";
        if (w.empty() || g.empty()) {
            out << (w.empty() ? " not in the trace, the player gave \"" + Joined(g) + "\""
                              : " in the trace, the player gave no such row (\"" + Joined(w) +
                                    "\" expected)")
                << '\n';
            continue;
        }
        for (std::size_t c = 0; c < std::max(w.size(), g.size()); ++c) {
            const std::string wc = c < w.size() ? w[c] : "(none)";
            const std::string gc = c < g.size() ? g[c] : "(none)";
            // Fields are compared as text, so 120.000 and 120 differ; a trace must use the number
            // format the player side prints.
            if (wc != gc)
                out << ' '
                    << (c < want.Columns.size() ? want.Columns[c] : "column " + std::to_string(c))
                    << " is " << gc << ", the trace has " << wc << ';';
        }
        out << '\n';
    }
    if (differing > shown)
        out << name << ": " << differing - shown << " more rows differ\n";
    return out.str();
}

// Fails the test with the differences, each on a line of its own.
void Check(const std::string& name, const std::string& got) {
    const std::string d = Differences(name, ReadTrace(name), ParseText(got));
    if (!d.empty())
        ADD_FAILURE() << d;
}

// The names must follow the order in which WriteTimeline prints its fields, and the header of a
// row trace must match them exactly.
const char* const RowColumns = "time_ms order pattern row tempo bpm";

// dsmplay's timeline of the song under the row trace's header.
std::string Timeline(TestModule& M, double Seconds = -1) {
    char* Text = nullptr;
    std::size_t Size = 0;
    std::FILE* Out = open_memstream(&Text, &Size);
    WriteTimeline(M.get(), Seconds, Out);
    // Text and Size are only valid once the stream is flushed or closed, so the close has to come
    // before the string is built. The buffer then belongs to the caller, hence the free.
    std::fclose(Out);
    std::string Result = std::string(RowColumns) + "\n" + std::string(Text, Size);
    std::free(Text);
    return Result;
}

// The instrument number whose sample the voice holds, or "-".
std::string SampleOf(TestModule& M, const DSMVoice& v) {
    // Compares pointers and returns the slot plus one, as events count instruments from 1. The
    // null check keeps a voice without an instrument from matching a slot that is null as well.
    for (int k = 0; k < DSMMaxInsts; ++k)
        if (v.Inst != nullptr && M.get()->Inst[k] == v.Inst)
            return std::to_string(k + 1);
    return "-";
}

// Plays Ticks ticks and writes each channel's voice after every tick; a stand-in mixer moves
// each playing voice on by one byte between ticks. The columns of channel n carry ":n" when
// there are several.
std::string VoiceTrace(TestModule& M, int Ticks) {
    DSMPlayMusic(M.get());
    std::ostringstream Out;
    // Read after DSMPlayMusic, which sets ActiveTracks for this song; header and rows both rely on
    // this count.
    const int Channels = DSMGetMusicInfo()->ActiveTracks;
    Out << "tick";
    for (int ch = 0; ch < Channels; ++ch)
        for (const char* Column : {"period", "volume", "sample", "position"})
            Out << ' ' << Column << (Channels > 1 ? ":" + std::to_string(ch) : "");
    Out << '\n';
    for (int Tick = 0; Tick < Ticks; ++Tick) {
        DSMPlayerTick();
        Out << Tick;
        for (int ch = 0; ch < Channels; ++ch) {
            DSMVoice& v = DSMVoices[ch];
            Out << ' ' << v.Period << ' ' << int{v.Volume} << ' ' << SampleOf(M, v) << ' ';
            if (v.Playing)
                Out << v.Position++;
            else
                Out << '-';
        }
        Out << '\n';
    }
    // Player and voices are global and M belongs to the test, so the song is stopped before M goes
    // away.
    DSMStopMusic();
    return Out.str();
}

Ev Cmd(int Ch, int Command, int Param) {
    return Ev{.Ch = Ch, .Cmd = Command, .Par = Param};
}

struct RowCase {
    // Serves as trace file name without .txt and as test name, so it may hold only letters, digits
    // and underscores and must be unique across both case tables.
    const char* Trace;
    std::function<void(TestModule&)> Build;
};

// googletest finds this overload by argument type and prints the trace's name for the parameter
// instead of its raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.Trace;
}

const RowCase RowCases[] = {
    {"walk_skips",
     [](TestModule& M) {
         M.Orders({0, 0xFF, 1});
         M.Pattern({{1, {Cmd(0, 0x0D, 0)}}});
         M.Pattern({{0, {Cmd(0, 0x0D, 0)}}});
     }},
    {"walk_jumps",
     [](TestModule& M) {
         // The list is reversed so that position and pattern numbers differ. From position 0 the
         // walk jumps to 2 and then to 1, whose jump to 127 lies beyond the four entries and leads
         // back to the start.
         M.Orders({3, 2, 1, 0});
         M.Pattern({});                          // 0, position 3
         M.Pattern({{1, {Cmd(0, 0x0B, 1)}}});    // 1, position 2
         M.Pattern({{0, {Cmd(0, 0x0B, 0x7F)}}}); // 2, position 1
         M.Pattern({{0, {Cmd(0, 0x0B, 2)}}});    // 3, position 0
     }},
    {"walk_breaks",
     [](TestModule& M) {
         M.Orders({0, 1, 2});
         M.Pattern({{0, {Cmd(0, 0x0D, 0x32)}}});
         // Shows at which row the break to this pattern lands: from row 0 the walk meets the speed
         // change at 5 and the break at 31, from row 32 it breaks at once, and from row 50 it
         // meets neither.
         M.Pattern({{5, {Cmd(0, 0x0F, 2)}}, {31, {Cmd(0, 0x0D, 0)}}, {32, {Cmd(0, 0x0D, 0x3F)}}});
         M.Pattern({{45, {Cmd(0, 0x0D, 0xFF)}}});
     }},
    {"walk_jump_break",
     [](TestModule& M) {
         // Puts a jump and a break, or two jumps, on one row in differing channel order, so the
         // trace pins down which of them decides.
         M.Orders({0, 1, 2, 3});
         M.Pattern({{0, {Cmd(0, 0x0B, 2), Cmd(1, 0x0D, 5)}}});
         M.Pattern({{0, {Cmd(0, 0x0B, 3), Cmd(3, 0x0B, 0)}}});
         M.Pattern({});
         M.Pattern({{5, {Cmd(0, 0x0D, 0x10), Cmd(2, 0x0B, 1)}}});
     }},
    {"walk_speed",
     [](TestModule& M) {
         M.Orders({0});
         // Small parameters set the speed and large ones the BPM, from their own row on: speed 3
         // at BPM 125 makes a row 60 ms long instead of 120. 0x1F and 0x20 test the border between
         // the two.
         M.Pattern({{0, {Cmd(0, 0x0F, 3)}},
                    {1, {Cmd(0, 0x0F, 0x50)}},
                    {2, {Cmd(0, 0x0F, 0x1F)}},
                    {3, {Cmd(0, 0x0F, 1)}},
                    {4, {Cmd(0, 0x0F, 0)}},
                    {5, {Cmd(0, 0x0F, 0x20), Cmd(1, 0x0F, 2)}},
                    {6, {Cmd(0, 0x0F, 0xFF), Cmd(1, 0x0D, 0)}}});
     }},
    {"walk_tempo0",
     [](TestModule& M) {
         M.Song().InitTempo = 0;
         M.Orders({0});
         M.Pattern({{2, {Cmd(0, 0x0D, 0)}}});
     }},
    {"walk_channels",
     [](TestModule& M) {
         M.Song().NumChannels = 2;
         M.Orders({0});
         // With two channels played, the commands on channels 2, 3 and 5 must have no effect; if
         // they had, the walk would leave the pattern before the break on row 2.
         M.Pattern({{0, {Cmd(2, 0x0D, 0), Cmd(1, 0x0F, 3)}},
                    {1, {Cmd(5, 0x0B, 0), Cmd(3, 0x0F, 1)}},
                    {2, {Cmd(0, 0x0D, 0)}}});
     }},
};

class RowTrace : public testing::TestWithParam<RowCase> {};

TEST_P(RowTrace, OrderWalkFollowsTheTrace) {
    const RowCase& Case = GetParam();
    TestModule M;
    Case.Build(M);
    Check(Case.Trace, Timeline(M));
}

INSTANTIATE_TEST_SUITE_P(MusicPlayer, RowTrace, testing::ValuesIn(RowCases),
                         [](const testing::TestParamInfo<RowCase>& i) {
                             return std::string(i.param.Trace);
                         });

// The default for Command is -1 because 0 is a real command, the arpeggio.
Ev Note(int Ch, int N, int Inst = -1, int Command = -1, int Param = 0) {
    return Ev{.Ch = Ch, .Note = N, .Inst = Inst, .Cmd = Command, .Par = Param};
}

struct VoiceCase {
    const char* Trace;
    int Ticks;
    // Ticks per row at the start of the song, so Ticks divided by Speed gives the rows a case
    // covers: 18 at speed 6 are three.
    byte Speed;
    std::function<void(TestModule&)> Build;
};

void PrintTo(const VoiceCase& c, std::ostream* os) {
    *os << c.Trace;
}

const VoiceCase VoiceCases[] = {
    {"arpeggio", 18, 6,
     [](TestModule& M) {
         // The digits of 0x6C add 6 and 12 to note 90, giving 96, the highest note with a period,
         // and 102, which is beyond it.
         M.Pattern({{0, {Note(0, 49, 1, 0x00, 0x47)}}, {2, {Note(0, 90, -1, 0x00, 0x6C)}}});
     }},
    {"portamento", 8, 4,
     [](TestModule& M) {
         M.Song().NumChannels = 2;
         // Both slides run into a limit: at 255 a step, 428 falls to 173 and would next pass 28,
         // the lowest note period, while note 2 starts close to the highest, 6848. Row 1 then
         // moves back the other way.
         M.Pattern({{0, {Note(0, 49, 1, 0x01, 0xFF), Note(1, 2, 1, 0x02, 0xFF)}},
                    {1, {Cmd(0, 0x0E, 0x2F), Cmd(1, 0x0E, 0x1F)}}});
     }},
    {"slide_from_zero", 12, 4,
     [](TestModule& M) {
         M.Song().NumChannels = 4;
         // At rate 100 note 1 would need a period of about 572698, which does not fit 16 bits, so
         // it gets 0 and the slides start from there.
         M.Inst({.MidCRate = 100});
         M.Pattern({{0,
                     {Note(0, 1, 2, 0x01, 0x10), Note(1, 1, 2, 0x02, 0x10), Note(2, 1, 2),
                      Note(3, 1, 2, 0x0E, 0x25)}},
                    {1, {Cmd(1, 0x02, 0x10), Note(2, 49, 1, 0x03, 0x40), Cmd(3, 0x0E, 0x13)}},
                    {2, {Cmd(2, 0x05, 0x01), Cmd(3, 0x0E, 0x2F)}}});
     }},
    {"toneporta", 24, 4,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1)}},
                    {1, {Note(0, 37, -1, 0x03, 0x80)}},
                    {2, {Cmd(0, 0x03, 0)}},
                    {3, {Note(0, 49, -1, 0x03, 0x40)}},
                    {4, {Cmd(0, 0x05, 0x02)}},
                    {5, {Cmd(0, 0x05, 0x02)}}});
     }},
    {"vibrato", 13, 4,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1, 0x04, 0x48)}},
                    {1, {Cmd(0, 0x04, 0)}},
                    {2, {Cmd(0, 0x06, 0x01)}}});
     }},
    {"tremolo", 9, 4,
     [](TestModule& M) {
         M.Pattern({{0, {Ev{.Note = 49, .Inst = 1, .Vol = 32, .Cmd = 0x07, .Par = 0x48}}},
                    {1, {Cmd(0, 0x07, 0)}}});
     }},
    {"volume", 29, 4,
     [](TestModule& M) {
         // From 60 a slide of 2 a step reaches the top volume, 64, in two steps, so a third tests
         // the stop there. 0x50 (80) and 100 further down lie above it.
         M.Pattern({{0, {Ev{.Note = 49, .Inst = 1, .Vol = 60, .Cmd = 0x0A, .Par = 0x20}}},
                    {1, {Cmd(0, 0x0A, 0x0F)}},
                    {2, {Cmd(0, 0x0E, 0xA5)}},
                    {3, {Cmd(0, 0x0E, 0xBF)}},
                    {4, {Cmd(0, 0x0C, 0x50)}},
                    {5, {Cmd(0, 0x0A, 0x0F)}},
                    {6, {Cmd(0, 0x0A, 0x0F)}},
                    {7, {Ev{.Vol = 100}}}});
     }},
    {"offset", 8, 2,
     [](TestModule& M) {
         // The parameter counts blocks of 256 bytes: 2 starts the voice at 512, and the next tick
         // shows 513.
         M.Pattern({{0, {Note(0, 49, 1, 0x09, 2)}},
                    {1, {Cmd(0, 0x09, 4)}},
                    {2, {Note(0, 49, -1, 0x09, 1)}},
                    {3, {Cmd(0, 0x09, 3)}}});
     }},
    {"offset_one_shot", 14, 2,
     [](TestModule& M) {
         // Becomes instrument 2, after the one the test itself adds. An offset of 1 is byte 256,
         // past its 64 bytes, so the voice falls silent.
         M.Inst({.Length = 64});
         M.Inst({.Volume = 40});
         M.Pattern({{0, {Note(0, 49, 2)}},
                    {2, {Cmd(0, 0x09, 1)}},
                    {4, {Ev{.Inst = 3}}},
                    {5, {Cmd(0, 0x09, 0)}}});
     }},
    {"retrigger", 12, 6,
     [](TestModule& M) {
         // 0x92 restarts the sample at an interval of 2 ticks, seen as the position falling back
         // to 0; 0x90 tests an interval of 0.
         M.Pattern({{0, {Note(0, 49, 1, 0x0E, 0x92)}}, {1, {Cmd(0, 0x0E, 0x90)}}});
     }},
    {"cut", 10, 4,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1, 0x0E, 0xC2)}}, {2, {Note(0, 49, 1, 0x0E, 0xC0)}}});
     }},
    {"delay", 14, 6,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1)}},
                    {1, {Note(0, 61, -1, 0x0E, 0xD2)}},
                    {2, {Cmd(0, 0x0E, 0xD0)}}});
     }},
    {"finetune", 10, 2,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1, 0x0E, 0x57)}},
                    {1, {Cmd(0, 0x0E, 0x58)}},
                    {2, {Ev{.Inst = 1}}},
                    {3, {Note(0, 49)}},
                    {4, {Cmd(0, 0x0E, 0x58)}}});
     }},
    {"overflow", 4, 2,
     [](TestModule& M) {
         M.Song().NumChannels = 2;
         M.Inst({.MidCRate = 100});
         M.Pattern({{0, {Note(0, 49, 1), Note(1, 1, 2)}}, {1, {Note(0, 1, 2)}}});
     }},
};

class TickTrace : public testing::TestWithParam<VoiceCase> {};

TEST_P(TickTrace, VoicesFollowTheTrace) {
    const VoiceCase& Case = GetParam();
    TestModule M;
    M.Song().NumChannels = 1;
    M.Song().InitTempo = Case.Speed;
    M.Orders({0});
    M.Inst();
    // Runs after the defaults so that a case can override them; instruments it adds are numbered
    // from 2.
    Case.Build(M);
    Check(Case.Trace, VoiceTrace(M, Case.Ticks));
}

INSTANTIATE_TEST_SUITE_P(MusicPlayer, TickTrace, testing::ValuesIn(VoiceCases),
                         [](const testing::TestParamInfo<VoiceCase>& i) {
                             return std::string(i.param.Trace);
                         });

// A trace in the folder that no case plays would pass unread.
TEST(MusicPlayerTraces, EveryTraceFileHasItsCase) {
    std::set<std::string> Cases;
    for (const RowCase& Case : RowCases)
        Cases.insert(Case.Trace);
    for (const VoiceCase& Case : VoiceCases)
        Cases.insert(Case.Trace);
    // Looks at whatever lies in the folder, so a stray file fails the test too. The opposite
    // fault, a case without a file, is reported by ReadTrace.
    for (const auto& File : std::filesystem::directory_iterator(TraceDir))
        EXPECT_TRUE(Cases.count(File.path().stem().string()) == 1)
            << File.path().filename() << " has no case";
}

} // namespace
