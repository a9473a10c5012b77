// The song text parser: header, instruments, cells, order list and its error messages.
#include "tools/mkassets/song_build.h"
#include "tools/mkassets/song_text.h"

#include <gtest/gtest.h>

namespace {

// Song texts go through ParseSongText, and the results on to PackPattern or BuildSong. SmallSong
// serves both the reading test and the packing test, so a change to its pattern 0 must be followed
// in both. Errors come in two stages: the parser refuses bad lines, while unknown recipes and bad
// parameters pass it and are refused by BuildSong, still with the instrument's line number.
const char* const SmallSong = R"(; a two-channel song
title    test song
channels 2
speed    5
bpm      130
mastervolume 40
balance  20 60

instrument 1 "Bass" tone shape=saw cycle=32 cycles=8 loop=2 volume=50 form=unsigned+delta
instrument 2 "Hat"  hat length=200

pattern 0
00 | C-4 01 .. 000 | --- 02 32 A0F
01 | D#5 .. 64 047 |
03 |               | B-7 .. .. F06   ; a comment after cells
pattern 1
00 | C-0 02 .. ... | --- .. .. ...
order 0 1
order 0
)";

TEST(SongText, ReadsHeaderInstrumentsCellsAndOrders) {
    SongText s;
    std::string error;
    ASSERT_TRUE(ParseSongText(SmallSong, s, error)) << error;
    EXPECT_EQ(s.Title, "test song");
    EXPECT_EQ(s.Channels, 2);
    EXPECT_EQ(s.Speed, 5);
    EXPECT_EQ(s.BPM, 130);
    EXPECT_EQ(s.MasterVolume, 40);
    // Balance values are read as hex, so "20 60" means 32 and 96, while speed, bpm and volume are
    // decimal.
    EXPECT_EQ(s.Balance, (std::vector<byte>{0x20, 0x60}));
    ASSERT_EQ(s.Instruments.size(), 2u);
    EXPECT_EQ(s.Instruments[0].Name, "Bass");
    EXPECT_EQ(s.Instruments[0].Recipe, "tone");
    EXPECT_EQ(s.Instruments[0].Volume, 50);
    // The form unsigned+delta clears one flag and sets the other. The second instrument gives no
    // form and comes out signed.
    EXPECT_FALSE(s.Instruments[0].Signed);
    EXPECT_TRUE(s.Instruments[0].Delta);
    // Parameters stay as text here; their values are not judged until the song is built.
    EXPECT_EQ(s.Instruments[0].Params.at("cycle"), "32");
    EXPECT_TRUE(s.Instruments[1].Signed);
    // A second order line adds to the list instead of replacing it.
    EXPECT_EQ(s.Orders, (std::vector<byte>{0, 1, 0}));
    ASSERT_EQ(s.Patterns.size(), 2u);

    // Cells lie row by row with one per channel, so row 3, channel 1 of this two-channel song is
    // cell 3 * 2 + 1 = 7.
    const auto cell = [&](int pat, int row, int ch) {
        return s.Patterns[static_cast<std::size_t>(pat)]
            .Cells[static_cast<std::size_t>(row * 2 + ch)];
    };
    // C-4 is 12 * 4 + 0 + 1 = 49. The added 1 keeps 0 free to mean no note.
    EXPECT_EQ(cell(0, 0, 0).Note, 49);
    EXPECT_EQ(cell(0, 0, 0).Inst, 1);
    // An omitted volume needs its own marker because 0 is a volume a cell may ask for.
    EXPECT_EQ(cell(0, 0, 0).Volume, SongNoVolume);
    EXPECT_EQ(cell(0, 0, 1).Note, 0);
    // The volume column is decimal, but the effect is three hex digits: A0F splits into command A
    // and parameter 0F.
    EXPECT_EQ(cell(0, 0, 1).Volume, 32);
    EXPECT_EQ(cell(0, 0, 1).Command, 0xA);
    EXPECT_EQ(cell(0, 0, 1).Param, 0x0F);
    EXPECT_EQ(cell(0, 1, 0).Note, 64); // D#5 = 12 * 5 + 3 + 1
    EXPECT_EQ(cell(0, 1, 0).Command, 0);
    EXPECT_EQ(cell(0, 1, 0).Param, 0x47);
    // The blank first cell still takes up channel 0, which puts this note on channel 1. B-7 is the
    // highest note: 12 * 7 + 11 + 1 = 96.
    EXPECT_EQ(cell(0, 3, 1).Note, 96);
    EXPECT_EQ(cell(0, 63, 0).Note, 0); // rows not written are empty
    EXPECT_EQ(cell(1, 0, 0).Note, 1);
}

// ParseNote answers 0 both for the empty mark --- and for text it refuses, so a caller that must
// report bad notes has to tell the two apart itself. Letter case, the dash and the length must
// match exactly, and E# is refused rather than read as F.
TEST(SongText, NotesAreNumberedFromCZero) {
    const struct {
        const char* Text;
        int Note;
    } cases[] = {{"C-0", 1},  {"C#0", 2},  {"B-0", 12}, {"C-4", 49}, {"A-4", 58},
                 {"B-7", 96}, {"C-8", 0},  {"E#4", 0},  {"c-4", 0},  {"C4", 0},
                 {"H-4", 0},  {"C-44", 0}, {"---", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseNote(c.Text), c.Note) << c.Text;
}

// Each text differs from a good one in one line, which the message must name.
TEST(SongText, ErrorsNameTheLine) {
    const std::string head = "channels 2\ninstrument 1 \"a\" hat\n";
    const struct {
        std::string Text;
        const char* Message;
    } cases[] = {
        {"channels 17\n", "line 1: channels needs a number from 1 to 16"},
        {"speed 6\nbalance 40 40\n", "line 2: channels must be given before this line"},
        {head + "balance 40\n", "line 3: balance needs one hex value per channel"},
        {head + "tempo 5\n", "line 3: unknown keyword tempo"},
        {head + "instrument 3 \"b\" hat\n", "line 3: instrument 3 out of turn: expected 2"},
        {head + "instrument 2 b hat\n", "line 3: instrument needs a name in double quotes"},
        {head + "instrument 2 \"b\" hat volume=65\n", "line 3: volume must be from 0 to 64"},
        {head + "instrument 2 \"b\" hat form=packed\n",
         "line 3: form must be signed, unsigned, delta or either with +delta"},
        {head + "pattern 0\n00 | C-9 01 .. 000 |\n", "line 4: bad note C-9 (like C-4, D#5 or ---)"},
        {head + "pattern 0\n00 | C-4 01 .. 000 | C-4\n",
         "line 4: a cell is note, instrument, volume and effect: C-4"},
        {head + "pattern 0\n00 | C-4 01 65 000 |\n", "line 4: bad volume 65 (00-64 or ..)"},
        {head + "pattern 0\n00 | C-4 01 .. G0 |\n",
         "line 4: bad effect G0 (three hex digits like A0F, or 000)"},
        {head + "pattern 0\n00 | | | |\n", "line 4: row has 3 cells for 2 channels"},
        {head + "pattern 0\n05 |\n05 |\n", "line 5: row 5 comes after row 5"},
        {head + "pattern 0\n64 |\n", "line 4: a row starts with its number 00-63 and a |"},
        {head + "00 |\n", "line 3: row outside a pattern"},
        {head + "pattern 0\npattern 0\n", "line 4: pattern 0 defined twice"},
        {head + "pattern 0\n00 | C-4 02 .. 000 |\norder 0\n",
         "line 4: instrument 2 is not defined"},
        {head + "pattern 0\norder 0 1\n", "line 4: pattern 1 is not defined"},
        {head + "pattern 1\norder 1\n", "line 5: pattern 0 is missing (patterns are numbered "
                                        "from 0 without gaps)"},
        {head + "pattern 0\n", "line 4: no order list"},
    };
    for (const auto& c : cases) {
        SongText s;
        std::string error;
        EXPECT_FALSE(ParseSongText(c.Text, s, error)) << c.Text;
        EXPECT_EQ(error, c.Message) << c.Text;
    }
}

TEST(SongText, RecipeErrorsNameTheInstrumentLine) {
    // In the length case, 64 * 2000 = 128000 bytes goes over the limit although the message is
    // about the product, not either number alone.
    const struct {
        const char* Line;
        const char* Message;
    } cases[] = {
        {"instrument 1 \"x\" organ", "line 2: instrument 1: unknown recipe organ (kick, snare, "
                                     "hat or tone)"},
        {"instrument 1 \"x\" kick size=3", "line 2: instrument 1: unknown parameter size"},
        {"instrument 1 \"x\" kick length=70000",
         "line 2: instrument 1: parameter length must be from 16 to 65534"},
        {"instrument 1 \"x\" tone cycle=64 cycles=2000",
         "line 2: instrument 1: cycle x cycles is longer than 65534 bytes"},
        {"instrument 1 \"x\" tone shape=blob",
         "line 2: instrument 1: parameter shape cannot be blob"},
        {"instrument 1 \"x\" tone cycles=4 loop=5", "line 2: instrument 1: loop and attack must "
                                                    "fit in cycles"},
    };
    for (const auto& c : cases) {
        SongText s;
        std::string error;
        const std::string text = std::string("channels 1\n") + c.Line + "\npattern 0\norder 0\n";
        ASSERT_TRUE(ParseSongText(text, s, error)) << error;
        SongModule m;
        EXPECT_FALSE(BuildSong(s, m, error)) << c.Line;
        EXPECT_EQ(error, c.Message);
    }
}

TEST(SongText, PacksOnlyWhatACellCarries) {
    SongText s;
    std::string error;
    ASSERT_TRUE(ParseSongText(SmallSong, s, error)) << error;
    // Each cell starts with a byte whose high bits say what follows: 0x80 note, 0x40 instrument,
    // 0x20 volume, 0x10 effect. The low bits hold the channel, and a zero byte ends the row. So
    // 0x71 is instrument, volume and effect on channel 1. The effect 000 in row 0 is left out,
    // which is why its first cell is 0xC0.
    const std::vector<byte> packed = PackPattern(s.Patterns[0], 2);
    // Row 0: channel 0 note+instrument, channel 1 instrument+volume+effect.
    const std::vector<byte> row0 = {0xC0, 49, 1, 0x71, 2, 32, 0x0A, 0x0F, 0};
    // Row 1: note, volume, arpeggio 0x47 (command 0 with a parameter is an effect).
    const std::vector<byte> row1 = {0xB0, 64, 64, 0x00, 0x47, 0};
    ASSERT_GE(packed.size(), row0.size() + row1.size());
    EXPECT_EQ(std::vector<byte>(packed.begin(), packed.begin() + 9), row0);
    EXPECT_EQ(std::vector<byte>(packed.begin() + 9, packed.begin() + 15), row1);
    // Row 2 empty, row 3 a note on channel 1 with speed 6, then 60 empty rows.
    const std::vector<byte> rest = {0, 0x91, 96, 0x0F, 0x06, 0};
    // The first zero is the whole of row 2; the last one ends row 3.
    EXPECT_EQ(std::vector<byte>(packed.begin() + 15, packed.begin() + 21), rest);
    // Rows 4 to 63 take one zero byte each, giving 81 bytes in all.
    EXPECT_EQ(packed.size(), 21u + 60u);
}

} // namespace
