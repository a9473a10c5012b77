/*
 * Parses the song text line by line into plain records. A line that starts with a digit is a
 * pattern row; any other line is told apart by its first word. The parser remembers which pattern
 * is open and its last row, so rows must follow their pattern line in rising order, and the
 * channel count must come before anything sized by it. Instruments and patterns may be used before
 * they are defined, so each use is noted with its line and checked once the text has ended. The
 * first error stops the parse.
 */
#include "tools/mkassets/song_text.h"

#include <charconv>
#include <sstream>
#include <utility>

namespace {

// Carriage returns count as blanks, so text with CRLF line ends reads the same. A string of blanks
// gives an empty one.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Whole text as a number in the given base, within Min..Max.
bool Number(const std::string& text, int base, int min, int max, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // from_chars stops at the first character it can't use, so ptr == end is what rejects "12x".
    // In that case value has already been set to 12, so callers must not use it after a false
    // return.
    return !text.empty() && ec == std::errc() && ptr == end && value >= min && value <= max;
}

// Line is the number that Fail reports. The two use lists pair a number with the line it stood on,
// so that Finish can point back to it.
struct Parser {
    SongText& Song;
    std::string& Error;
    int Line = 0;
    int Pattern = -1; // the pattern whose rows follow, or -1
    int LastRow = -1;
    std::vector<std::pair<int, int>> InstUses;    // instrument number, line
    std::vector<std::pair<int, int>> PatternUses; // pattern number, line

    // Returns false in every case, so a caller can report and leave in one statement.
    bool Fail(const std::string& what) {
        Error = "line " + std::to_string(Line) + ": " + what;
        return false;
    }

    bool NeedChannels() {
        return Song.Channels > 0 || Fail("channels must be given before this line");
    }

    bool Header(const std::string& key, const std::vector<std::string>& words,
                const std::string& rest) {
        if (key == "title") {
            // The title is taken from the rest of the line, not from the words, so runs of spaces
            // inside it survive.
            if (rest.size() > 27)
                return Fail("title is longer than 27 characters");
            Song.Title = rest;
            return true;
        }
        if (key == "balance") {
            if (!NeedChannels())
                return false;
            // words[0] is the keyword itself, hence the minus one.
            if (static_cast<int>(words.size()) - 1 != Song.Channels)
                return Fail("balance needs one hex value per channel");
            for (std::size_t i = 1; i < words.size(); ++i) {
                int v;
                if (!Number(words[i], 16, 0, 255, v))
                    return Fail("balance " + words[i] + " is not a hex byte");
                Song.Balance[i - 1] = static_cast<byte>(v);
            }
            return true;
        }
        struct Setting {
            const char* Name;
            int* Field;
            int Min, Max;
        };
        // Each row ties a keyword to the field it sets and its allowed range, so a plain numeric
        // setting needs only a new row here.
        const Setting settings[] = {{"channels", &Song.Channels, 1, 16},
                                    {"speed", &Song.Speed, 1, 31},
                                    {"bpm", &Song.BPM, 32, 255},
                                    {"mastervolume", &Song.MasterVolume, 0, 255}};
        for (const Setting& s : settings) {
            if (key != s.Name)
                continue;
            int v;
            if (words.size() != 2 || !Number(words[1], 10, s.Min, s.Max, v))
                return Fail(key + " needs a number from " + std::to_string(s.Min) + " to " +
                            std::to_string(s.Max));
            if (key == "channels") {
                // Balance and pattern cells are sized and indexed by the channel count, so a
                // second value would no longer match what is stored.
                if (Song.Channels != 0)
                    return Fail("channels given twice");
                // Each channel starts at centre; a later balance line overwrites these values.
                Song.Balance.assign(static_cast<std::size_t>(v), 0x40);
            }
            *s.Field = v;
            return true;
        }
        return Fail("unknown keyword " + key);
    }

    bool Instrument(const std::string& rest) {
        std::string s = rest;
        const auto space = s.find_first_of(" \t");
        int number;
        // With no blank after the number, space is npos and substr takes the whole text.
        if (!Number(s.substr(0, space), 10, 1, 99, number))
            return Fail("instrument needs a number from 1 to 99");
        // Instruments are appended, so only an unbroken count from 1 keeps instrument k at entry
        // k-1.
        if (number != static_cast<int>(Song.Instruments.size()) + 1)
            return Fail("instrument " + std::to_string(number) + " out of turn: expected " +
                        std::to_string(Song.Instruments.size() + 1));
        s = space == std::string::npos ? "" : Trim(s.substr(space));
        SongInstrument inst;
        inst.Line = Line;
        if (s.empty() || s[0] != '"')
            return Fail("instrument needs a name in double quotes");
        // The search starts at 1 to step over the opening quote. An empty name, "", gives close =
        // 1 and passes.
        const auto close = s.find('"', 1);
        if (close == std::string::npos)
            return Fail("instrument name has no closing quote");
        inst.Name = s.substr(1, close - 1);
        if (inst.Name.size() > 27)
            return Fail("instrument name is longer than 27 characters");
        const std::vector<std::string> w = Words(s.substr(close + 1));
        if (w.empty())
            return Fail("instrument needs a recipe after its name");
        inst.Recipe = w[0];
        for (std::size_t i = 1; i < w.size(); ++i) {
            // The first equals sign splits the word, and neither side may be empty.
            const auto eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == w[i].size())
                return Fail("expected key=value, found " + w[i]);
            const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
            // Volume and form belong to every instrument and are handled here. Other keys are
            // stored as text, and the recipe judges them during synthesis. A repeated key fails,
            // except that for volume and form the last one wins.
            if (key == "volume") {
                int v;
                if (!Number(value, 10, 0, 64, v))
                    return Fail("volume must be from 0 to 64");
                inst.Volume = static_cast<byte>(v);
            } else if (key == "form") {
                if (!Form(value, inst))
                    return false;
            } else if (!inst.Params.emplace(key, value).second) {
                return Fail("parameter " + key + " given twice");
            }
        }
        Song.Instruments.push_back(inst);
        return true;
    }

    // form=signed, unsigned, signed+delta or unsigned+delta.
    bool Form(const std::string& value, SongInstrument& inst) {
        std::string v = value;
        inst.Delta = false;
        if (v.ends_with("+delta")) {
            inst.Delta = true;
            // Cuts the six characters of "+delta": "unsigned+delta" has 14 and leaves "unsigned".
            // A bare "delta" is short for "signed+delta".
            v.resize(v.size() - 6);
        } else if (v == "delta") {
            inst.Delta = true;
            v = "signed";
        }
        if (v == "signed" || v == "unsigned") {
            inst.Signed = v == "signed";
            return true;
        }
        return Fail("form must be signed, unsigned, delta or either with +delta");
    }

    bool PatternStart(const std::vector<std::string>& words) {
        if (!NeedChannels())
            return false;
        int number;
        if (words.size() != 2 || !Number(words[1], 10, 0, 127, number))
            return Fail("pattern needs a number from 0 to 127");
        // Patterns may come in any order. Starting with pattern 3 makes four entries, and 0 to 2
        // stay undefined until their own lines; Finish reports those that never come.
        if (Song.Patterns.size() <= static_cast<std::size_t>(number))
            Song.Patterns.resize(static_cast<std::size_t>(number) + 1);
        SongPattern& p = Song.Patterns[static_cast<std::size_t>(number)];
        if (p.Defined)
            return Fail("pattern " + words[1] + " defined twice");
        p.Defined = true;
        // All 64 rows exist as empty cells from the start, so rows the text leaves out need no
        // handling.
        p.Cells.assign(static_cast<std::size_t>(SongRows * Song.Channels), SongCell{});
        Pattern = number;
        LastRow = -1;
        return true;
    }

    bool Cell(const std::string& text, SongCell& c) {
        const std::vector<std::string> w = Words(text);
        // A blank cell keeps its empty defaults; otherwise all four fields must be there, with
        // dots or dashes for the unused ones.
        if (w.empty())
            return true;
        if (w.size() != 4)
            return Fail("a cell is note, instrument, volume and effect: " + Trim(text));
        if (w[0] != "---" && w[0] != "...") {
            const int note = ParseNote(w[0]);
            if (note == 0)
                return Fail("bad note " + w[0] + " (like C-4, D#5 or ---)");
            c.Note = static_cast<byte>(note);
        }
        int v;
        if (w[1] != "..") {
            if (!Number(w[1], 10, 1, 99, v))
                return Fail("bad instrument " + w[1] + " (01-99 or ..)");
            c.Inst = static_cast<byte>(v);
            // The instrument may be defined further down, so only its range is checked now.
            InstUses.emplace_back(v, Line);
        }
        if (w[2] != "..") {
            if (!Number(w[2], 10, 0, 64, v))
                return Fail("bad volume " + w[2] + " (00-64 or ..)");
            c.Volume = static_cast<byte>(v);
        }
        if (w[3] != "...") {
            if (w[3].size() != 3 || !Number(w[3], 16, 0, 0xFFF, v))
                return Fail("bad effect " + w[3] + " (three hex digits like A0F, or 000)");
            // The first hex digit is the command and the other two the parameter: A0F gives 0x0A
            // and 0x0F.
            c.Command = static_cast<byte>(v >> 8);
            c.Param = static_cast<byte>(v & 0xFF);
        }
        return true;
    }

    bool Row(const std::string& text) {
        if (Pattern < 0)
            return Fail("row outside a pattern");
        const auto bar = text.find('|');
        int row;
        if (bar == std::string::npos || !Number(Trim(text.substr(0, bar)), 10, 0, 63, row))
            return Fail("a row starts with its number 00-63 and a |");
        // Strictly rising numbers rule out a row given twice, while gaps are allowed.
        if (row <= LastRow)
            return Fail("row " + std::to_string(row) + " comes after row " +
                        std::to_string(LastRow));
        LastRow = row;
        std::string cells = text.substr(bar + 1);
        // A closing bar is optional. Left in, it would count as one more, empty cell and could
        // exceed the channel count.
        if (!cells.empty() && cells.back() == '|')
            cells.pop_back();
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (;;) {
            const auto next = cells.find('|', from);
            // For the last cell next is npos, and substr stops at the end of the text. Empty cells
            // between bars are kept, because position decides the channel.
            parts.push_back(cells.substr(from, next - from));
            if (next == std::string::npos)
                break;
            from = next + 1;
        }
        // Fewer cells than channels is fine: the channels on the right stay empty.
        if (static_cast<int>(parts.size()) > Song.Channels)
            return Fail("row has " + std::to_string(parts.size()) + " cells for " +
                        std::to_string(Song.Channels) + " channels");
        SongPattern& p = Song.Patterns[static_cast<std::size_t>(Pattern)];
        for (std::size_t ch = 0; ch < parts.size(); ++ch) {
            if (!Cell(parts[ch], p.Cells[static_cast<std::size_t>(row * Song.Channels) + ch]))
                return false;
        }
        return true;
    }

    bool Order(const std::vector<std::string>& words) {
        for (std::size_t i = 1; i < words.size(); ++i) {
            int v;
            if (!Number(words[i], 10, 0, 127, v))
                return Fail("order entry " + words[i] + " is not a pattern number 0-127");
            // Entries from several order lines add up to one list, so the limit is tested before
            // each push.
            if (Song.Orders.size() == 128)
                return Fail("more than 128 order entries");
            Song.Orders.push_back(static_cast<byte>(v));
            PatternUses.emplace_back(v, Line);
        }
        return true;
    }

    bool LineText(const std::string& raw) {
        // The comment is cut before quotes are looked at, so a semicolon inside an instrument name
        // ends the line too.
        const std::string text = Trim(raw.substr(0, raw.find(';')));
        if (text.empty())
            return true;
        if (text[0] >= '0' && text[0] <= '9')
            return Row(text);
        // Any line that is not a row closes the open pattern; blank and comment lines have
        // returned earlier and leave it open.
        Pattern = -1;
        const std::vector<std::string> w = Words(text);
        const std::string& key = w[0];
        const std::string rest = Trim(text.substr(key.size()));
        if (key == "instrument")
            return Instrument(rest);
        if (key == "pattern")
            return PatternStart(w);
        if (key == "order")
            return Order(w);
        return Header(key, w, rest);
    }

    // Holds the checks that need the whole text. The first three report the line after the last
    // one.
    bool Finish() {
        if (Song.Channels == 0)
            return Fail("no channels line");
        if (Song.Orders.empty())
            return Fail("no order list");
        for (std::size_t k = 0; k < Song.Patterns.size(); ++k) {
            if (!Song.Patterns[k].Defined)
                return Fail("pattern " + std::to_string(k) + " is missing (patterns are " +
                            "numbered from 0 without gaps)");
        }
        for (auto [number, line] : InstUses) {
            // Moves the reported line back to where the number was used.
            Line = line;
            if (number > static_cast<int>(Song.Instruments.size()))
                return Fail("instrument " + std::to_string(number) + " is not defined");
        }
        for (auto [number, line] : PatternUses) {
            Line = line;
            if (number >= static_cast<int>(Song.Patterns.size()))
                return Fail("pattern " + std::to_string(number) + " is not defined");
        }
        return true;
    }
};

} // namespace

int ParseNote(const std::string& text) {
    // Two characters per semitone, so semitone n starts at 2 * n.
    static const char names[] = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (text.size() != 3 || text[2] < '0' || text[2] > '7')
        return 0;
    for (int semi = 0; semi < 12; ++semi) {
        // "D#5" matches semitone 3 and gives 12 * 5 + 3 + 1 = 64. The added 1 keeps 0 free for no
        // note, and B-7 reaches the top at 96.
        if (text[0] == names[2 * semi] && text[1] == names[2 * semi + 1])
            return 12 * (text[2] - '0') + semi + 1;
    }
    return 0;
}

bool ParseSongText(const std::string& text, SongText& song, std::string& error) {
    // Starts from defaults, so nothing from an earlier parse remains.
    song = SongText{};
    Parser p{song, error, 0, -1, -1, {}, {}};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        ++p.Line;
        if (!p.LineText(line))
            return false;
    }
    ++p.Line;
    return p.Finish();
}
