// The setup program on the PC in virtual time: text primitives, menus and the whole flow
// driven by queued keys.
#include "common/dsmcard.h"
#include "pc/bios_keys.h"
#include "pc/host.h"
#include "pc/pc.h"
#include "setuppi/menu.h"
#include "setuppi/setup.h"
#include "setuppi/text.h"
#include "tests/support/dsm_bytes.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The test host's queued keys; once they run out every key is Esc, so a flow that wants more
// keys than the test gave still ends, and the test can see that it did.
struct KeyQueueHost final : TestHost {
    bool RanDry = false;

    bool PollKey(word& key) override {
        if (TestHost::PollKey(key)) {
            return true;
        }
        RanDry = true;
        key = BiosKeyEsc;
        return true;
    }
};

constexpr word U = BiosKeyUp;
constexpr word D = BiosKeyDown;
constexpr word E = BiosKeyEnter;
constexpr word X = BiosKeyEsc;

// Powers on a PC whose keys come from the queue and sets text mode before each test. The drawing
// tests then call the setup program's own routines and read the result straight from text memory
// with Char, Attr, Row and AttrIs.
class SetuppiTest : public ::testing::Test {
  protected:
    KeyQueueHost Keys;

    void SetUp() override {
        PcPowerOn(Keys);
        SetTextMode();
    }

    // A row has 80 cells of two bytes, character first and attribute second. Cell (1, 2) thus lies
    // at (2 * 80 + 1) * 2 = 322, with its attribute at 323.
    static byte Char(int x, int y) { return MK_FP(0xB800, 0)[(y * 80 + x) * 2]; }
    static byte Attr(int x, int y) { return MK_FP(0xB800, 0)[(y * 80 + x) * 2 + 1]; }

    // The characters of row y from column x0 to x1, inclusive.
    static std::string Row(int y, int x0, int x1) {
        std::string s;
        for (int x = x0; x <= x1; x++) {
            s += static_cast<char>(Char(x, y));
        }
        return s;
    }

    // Every cell of the rectangle has attribute a.
    static bool AttrIs(int x0, int y0, int x1, int y1, byte a) {
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                if (Attr(x, y) != a) {
                    return false;
                }
            }
        }
        return true;
    }

    static void Fill(byte c, byte a) {
        byte* text = MK_FP(0xB800, 0);
        for (int i = 0; i < 4000; i += 2) {
            text[i] = c;
            text[i + 1] = a;
        }
    }
};

TEST_F(SetuppiTest, DesktopCellsAndAttributes) {
    DrawDesktop();
    // The title has 34 characters: with a border on each side, 21 blanks before and 23 after, it
    // fills the 80 columns and stands in columns 22 to 55. The bottom text has 36 and stands in
    // columns 21 to 56.
    const std::string title = "TAV \x84\x84\x84nisetuppi ohojelma-dwdwed-m";
    const std::string bottom = "Pimpeli PimPom Pax pililiil moothiip";

    EXPECT_EQ(Row(0, 0, 79), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(Row(2, 0, 79), "\xC8" + std::string(78, '\xCD') + "\xBC");
    EXPECT_EQ(Row(1, 0, 79), "\xBA" + std::string(21, ' ') + title + std::string(23, ' ') + "\xBA");
    EXPECT_TRUE(AttrIs(0, 0, 79, 0, 0x4F) && AttrIs(0, 2, 79, 2, 0x4F));
    EXPECT_TRUE(AttrIs(0, 1, 21, 1, 0x4F) && AttrIs(56, 1, 79, 1, 0x4F));
    EXPECT_TRUE(AttrIs(22, 1, 55, 1, 0x26));

    for (int y = 3; y <= 23; y++) {
        EXPECT_EQ(Row(y, 0, 79), std::string(80, '\xB2')) << "row " << y;
    }
    EXPECT_TRUE(AttrIs(0, 3, 79, 23, 0x09));

    EXPECT_EQ(Row(24, 0, 79), std::string(21, ' ') + bottom + std::string(23, ' '));
    EXPECT_TRUE(AttrIs(0, 24, 20, 24, 0x52) && AttrIs(57, 24, 79, 24, 0x52));
    EXPECT_TRUE(AttrIs(21, 24, 56, 24, 0x0E));
}

TEST_F(SetuppiTest, BoxesAndRectanglesAtTheirLimits) {
    Fill('.', 0x07);
    DrawBox(10, 5, 11, 6, SingleFrame, 0x1F); // corners only
    EXPECT_EQ(Row(5, 9, 12), ".\xDA\xBF.");
    EXPECT_EQ(Row(6, 9, 12), ".\xC0\xD9.");
    EXPECT_TRUE(AttrIs(10, 5, 11, 6, 0x1F));

    DrawBox(10, 8, 20, 9, SingleFrame, 0x1F); // top and bottom edge, nothing between
    EXPECT_EQ(Row(8, 10, 20), "\xDA" + std::string(9, '\xC4') + "\xBF");
    EXPECT_EQ(Row(9, 10, 20), "\xC0" + std::string(9, '\xC4') + "\xD9");

    DrawBox(30, 10, 34, 13, DoubleFrame, 0x4F); // sides with blanks inside
    EXPECT_EQ(Row(10, 30, 34), "\xC9\xCD\xCD\xCD\xBB");
    EXPECT_EQ(Row(11, 30, 34), "\xBA   \xBA");
    EXPECT_EQ(Row(12, 30, 34), "\xBA   \xBA");
    EXPECT_EQ(Row(13, 30, 34), "\xC8\xCD\xCD\xCD\xBC");

    DrawBox(40, 15, 40, 20, SingleFrame, 0x1F); // one column: nothing
    DrawBox(45, 15, 50, 15, SingleFrame, 0x1F); // one row: nothing
    DrawRect(60, 15, 59, 20, '#', 0x1F);        // XRight < XLeft: nothing
    // The window reaches past all three shapes on each side, so a stray cell at their edges would
    // show too.
    for (int y = 14; y <= 21; y++) {
        EXPECT_EQ(Row(y, 38, 62), std::string(25, '.')) << "row " << y;
    }

    DrawRect(70, 2, 70, 4, '#', 0x2E); // one-column strip
    EXPECT_EQ(Row(2, 69, 71) + Row(3, 69, 71) + Row(4, 69, 71), ".#..#..#.");
    EXPECT_EQ(Row(1, 70, 70) + Row(5, 70, 70), "..");
    EXPECT_TRUE(AttrIs(70, 2, 70, 4, 0x2E));
}

TEST_F(SetuppiTest, TextRunsIntoTheNextRowAndStopsAtTheEndOfTextMemory) {
    Fill('.', 0x07);
    // Cells run on without regard to rows: column 78 of row 3 is cell 318, so a and b take 318 and
    // 319, and c lands in 320, the first cell of row 4.
    DrawText(78, 3, "abcd", 0x1F);
    EXPECT_EQ(Row(3, 76, 79) + Row(4, 0, 2), "..ab"
                                             "cd.");
    EXPECT_TRUE(AttrIs(78, 3, 79, 3, 0x1F) && AttrIs(0, 4, 1, 4, 0x1F));
    EXPECT_EQ(Attr(2, 4), 0x07);

    DrawText(5, 5, "", 0x1F);
    EXPECT_EQ(Row(5, 4, 6), "...");
    EXPECT_EQ(StrLen(""), 0);
    EXPECT_EQ(StrLen("Seivaa&Poistu"), 13);

    byte* text = MK_FP(0xB800, 0);
    // Offset 4000 is the first byte after the 25 rows. The text below starts in cell 1998, so w
    // and x fill the last two cells, and y and z would land in just these four bytes.
    const std::array<byte, 4> after = {text[4000], text[4001], text[4002], text[4003]};
    DrawText(78, 24, "wxyz", 0x1F);
    EXPECT_EQ(Row(24, 77, 79), ".wx");
    EXPECT_EQ((std::array<byte, 4>{text[4000], text[4001], text[4002], text[4003]}), after);
}

// A key with a character gives its low byte; one without gives the whole word, whose low byte is
// 0. The two cannot clash, since a character is at most 255 and a scan code times 256 at least
// 256.
TEST_F(SetuppiTest, ReadKeyGivesAsciiOrTheScanCodeTimes256) {
    const std::vector<std::pair<word, std::int16_t>> cases = {
        {0x1E61, 0x61}, {E, 13},          {X, 27},          {U, 0x4800},
        {D, 0x5000},    {0x4B00, 0x4B00}, {0x3B00, 0x3B00}, {0x0F09, 9}};
    for (const auto& [key, expected] : cases) {
        Keys.Keys.push_back(key);
        EXPECT_EQ(ReadKey(), expected) << std::hex << key;
    }
    EXPECT_FALSE(Keys.RanDry);
}

struct MenuLayout {
    const TMenu* Menu;
    int Left, Top, Right, Bottom, TitleColumn;
    std::vector<int> ItemColumns;
};

TEST_F(SetuppiTest, MenusAreFramedCentredAndShowTheBar) {
    // The box is as wide as the longest text plus 6, two rows higher than its items, and centred
    // with halves rounded down. CardMenu has 6 items: 8 rows put the top at (25 - 8) / 2 = 8, and
    // a width of 25 puts the left edge at (80 - 25) / 2 = 27.
    const std::vector<MenuLayout> layouts = {
        {&MainMenu, 28, 10, 50, 13, 34, {31, 33}},
        {&CardMenu, 27, 8, 51, 15, 30, {30, 30, 30, 30, 30, 30}},
        {&PortMenu, 28, 7, 50, 16, 31, {38, 38, 38, 38, 38, 38, 38, 38}},
        {&IRQLineMenu, 28, 7, 50, 16, 31, {36, 36, 36, 36, 36, 36, 36, 36}},
        {&DMAChanMenu, 27, 10, 52, 14, 30, {37, 37, 37}},
        {&MixRateMenu, 27, 7, 52, 16, 30, {36, 36, 36, 36, 36, 36, 36, 36}},
    };
    for (const MenuLayout& l : layouts) {
        SCOPED_TRACE(l.Menu->Title);
        const int width = l.Right - l.Left + 1;
        // Without a fresh background the box of the menu before would still stand around a smaller
        // one and fail the checks for dots.
        Fill('.', 0x07);
        DrawMenu(*l.Menu);

        // Nothing outside the box.
        EXPECT_EQ(Row(l.Top - 1, 0, 79), std::string(80, '.'));
        EXPECT_EQ(Row(l.Bottom + 1, 0, 79), std::string(80, '.'));
        EXPECT_EQ(Char(l.Left - 1, l.Top + 1), '.');
        EXPECT_EQ(Char(l.Right + 1, l.Top + 1), '.');

        const std::string title = l.Menu->Title;
        std::string top = "\xDA" + std::string(width - 2, '\xC4') + "\xBF";
        // Column minus Left is the index in the row's string, and replacing as many characters as
        // the title has keeps the string as wide as the box.
        top.replace(l.TitleColumn - l.Left, title.size(), title);
        EXPECT_EQ(Row(l.Top, l.Left, l.Right), top);
        EXPECT_EQ(Row(l.Bottom, l.Left, l.Right), "\xC0" + std::string(width - 2, '\xC4') + "\xD9");
        EXPECT_TRUE(AttrIs(l.Left, l.Top, l.Right, l.Top, 0x1F));

        for (std::size_t i = 0; i < l.ItemColumns.size(); i++) {
            const int y = l.Top + 1 + static_cast<int>(i);
            const std::string item = l.Menu->Items[i];
            std::string line = "\xB3" + std::string(width - 2, ' ') + "\xB3";
            line.replace(l.ItemColumns[i] - l.Left, item.size(), item);
            EXPECT_EQ(Row(y, l.Left, l.Right), line) << "item " << i;
            // The bar lies on the item that Option names and covers the inside of the box only, so
            // both border cells keep 0x1F.
            const bool bar = static_cast<int>(i) == l.Menu->Option;
            EXPECT_TRUE(AttrIs(l.Left + 1, y, l.Right - 1, y, bar ? 0x71 : 0x1F)) << "item " << i;
            EXPECT_EQ(Attr(l.Left, y), 0x1F);
            EXPECT_EQ(Attr(l.Right, y), 0x1F);
        }
    }
}

TEST_F(SetuppiTest, MenuTakesItsWidthFromALongTitle) {
    TMenu menu = {"  A title longer than items  ", 0, {"one", "two"}};
    Fill('.', 0x07);
    DrawMenu(menu);
    // Width 29 + 6 = 35, so the box spans columns 22-56 and rows 10-13.
    EXPECT_EQ(Row(10, 21, 57), "."
                               "\xDA\xC4\xC4"
                               "  A title longer than items  "
                               "\xC4\xC4\xBF"
                               ".");
    EXPECT_EQ(Row(11, 22, 56),
              "\xB3" + std::string(15, ' ') + "one" + std::string(15, ' ') + "\xB3");
}

// Start is the item under the bar at the call, Result what DoMenu returns (0 for Enter, 1 for
// Esc), and Option what the menu holds afterwards.
struct MenuKeysCase {
    const char* Name;
    std::int16_t Start;
    std::vector<word> Keys;
    std::int16_t Result;
    std::int16_t Option;
};

TEST_F(SetuppiTest, MenuKeysMoveTheBarWithinItsLimits) {
    TMenu eight = {" Eight ", 0, {"0", "1", "2", "3", "4", "5", "6", "7"}};
    // The bar stops at either end and does not wrap: from 5, three Downs give 6, 7, 7. Enter
    // stores the new place and Esc does not: in the case that moves first, the bar goes from 2 to
    // 4 and back to 3, yet Option is still 2.
    const std::vector<MenuKeysCase> cases = {
        {"Up on the first item", 0, {U, U, E}, 0, 0},
        {"Down on the last item", 5, {D, D, D, E}, 0, 7},
        {"down and back", 0, {D, D, D, U, E}, 0, 2},
        {"ignored keys", 3, {0x1E61, 0x0F09, 0x4B00, 0x4D00, 0x3B00, 0x3920, E}, 0, 3},
        {"Esc after moving", 2, {D, D, U, X}, 1, 2},
        {"Esc at once", 6, {X}, 1, 6},
    };
    for (const MenuKeysCase& c : cases) {
        SCOPED_TRACE(c.Name);
        eight.Option = c.Start;
        Keys.Keys.assign(c.Keys.begin(), c.Keys.end());
        EXPECT_EQ(DoMenu(eight), c.Result);
        EXPECT_EQ(eight.Option, c.Option);
        // An empty queue means that the ignored keys were taken too; the check of RanDry at the
        // end means that no call wanted more than it got.
        EXPECT_TRUE(Keys.Keys.empty());
    }

    // A menu with fewer items shows that the lower limit follows the menu: the bar stops at 2
    // here, not 7.
    TMenu three = {" Three ", 2, {"a", "b", "c"}};
    Keys.Keys = {D, D, E};
    EXPECT_EQ(DoMenu(three), 0);
    EXPECT_EQ(three.Option, 2);
    EXPECT_FALSE(Keys.RanDry);
}

TEST_F(SetuppiTest, AfterEscTheScreenStillShowsTheBarWhereItLastStood) {
    TMenu menu = {" M ", 0, {"a", "b", "c"}};
    // Down puts the bar on item 1, and Esc then returns without drawing the menu again, so the
    // screen and Option disagree.
    Keys.Keys = {D, X};
    EXPECT_EQ(DoMenu(menu), 1);
    EXPECT_EQ(menu.Option, 0);
    // Box columns 35-43, rows 10-14: the bar is drawn on item 1 (row 12), not item 0.
    EXPECT_TRUE(AttrIs(36, 12, 42, 12, 0x71));
    EXPECT_TRUE(AttrIs(36, 11, 42, 11, 0x1F));
}

// Runs the flow in a folder of its own.
class SetupFlowTest : public SetuppiTest {
  protected:
    fs::path Saved;
    fs::path Dir;

    void SetUp() override {
        SetuppiTest::SetUp();
        Saved = fs::current_path();
        Dir = fs::temp_directory_path() /
              ("setuppi_flow_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left when it ended before TearDown; an old file
        // would upset the checks for a missing one.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        fs::current_path(Dir);
    }
    void TearDown() override {
        // Leave the folder before removing it: with its current folder gone, the process would
        // fail at current_path() in the next SetUp.
        fs::current_path(Saved);
        fs::remove_all(Dir);
    }
};

struct FlowCase {
    const char* Name;
    std::vector<word> Keys;
    std::vector<byte> Cfg; // empty: no file written
};

TEST_F(SetupFlowTest, KeySequencesGiveTheRecordAndMessage) {
    auto dd = [](int n) { return std::vector<word>(static_cast<std::size_t>(n), D); };
    auto keys = [](std::initializer_list<std::vector<word>> parts) {
        std::vector<word> all;
        for (const auto& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    // The main menu's first item asks for card, port, IRQ, DMA and rate in turn; the second saves.
    // A full pass moves the bar to save, so a bare Enter ends it, but after no sound or Esc in a
    // sub-menu it stays on the first item and Down is needed. Numbers are stored low byte first:
    // 0x80, 0x3E is 0x3E80, 16000 Hz, and 0x20, 0x02 is port 0x220. The rate is cut to suit the
    // card: 44100 Hz stays for the Sound Blaster 16 but becomes 22050 (0x5622) for the Pro.
    const std::vector<FlowCase> cases = {
        {"defaults", {D, E}, {0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E}},
        {"Esc at once", {X}, {}},
        {"no sound, then save", {E, U, E, D, E}, {0x00, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E}},
        {"no sound keeps the bar on the first item",
         {E, U, E, E, X, D, E},
         {0x00, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E}},
        {"Sound Blaster Pro at 44100 Hz",
         keys({{E}, dd(2), {E}, {E, E, E}, dd(5), {E, E}}),
         {0x03, 0x00, 0x20, 0x02, 0x07, 0x01, 0x22, 0x56}},
        {"Sound Blaster 16 at 44100 Hz",
         keys({{E}, dd(3), {E}, {E, E, E}, dd(5), {E, E}}),
         {0x04, 0x00, 0x20, 0x02, 0x07, 0x01, 0x44, 0xAC}},
        {"Sound Blaster 2.01 at 44100 Hz",
         keys({{E}, dd(1), {E}, {E, E, E}, dd(5), {E, E}}),
         {0x02, 0x00, 0x20, 0x02, 0x07, 0x01, 0x44, 0xAC}},
        {"Sound Blaster at 22000 Hz keeps 22000",
         keys({{E, E, E, E, E}, dd(2), {E, E}}),
         {0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0xF0, 0x55}},
        {"Sound Blaster at 28000 Hz becomes 22050",
         keys({{E, E, E, E, E}, dd(3), {E, E}}),
         {0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0x22, 0x56}},
        {"Gravis: no rate question, bar on save",
         keys({{E}, dd(4), {E}, dd(6), {E}, dd(4), {E}, {U, E}, {E}}),
         {0x05, 0x00, 0x80, 0x02, 0x0F, 0x00, 0x80, 0x3E}},
        {"Esc in the IRQ menu keeps card and port",
         keys({{E}, dd(2), {E}, {U, E}, dd(4), {X}, {D, E}}),
         {0x03, 0x00, 0x10, 0x02, 0x07, 0x01, 0x80, 0x3E}},
        {"Esc in a sub-menu keeps its old choice",
         keys({{E, E, E, E, E}, dd(5), {E}, {U, E, E, E}, dd(2), {X}, {D, E}}),
         {0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0x22, 0x56}},
        {"Esc in the card menu",
         {E, D, D, X, D, E},
         {0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E}},
        {"Esc in the main menu after a full pass", {E, E, E, E, E, E, X}, {}},
        {"lowest values",
         keys({{E, U, D, E, U, E}, {U, U, U, E}, {U, E}, {U, U, E}, {E}}),
         {0x01, 0x00, 0x10, 0x02, 0x02, 0x00, 0x40, 0x1F}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A file from the case before would make an aborted run look as if it had saved.
        fs::remove(SoundCfgName);
        PcPowerOn(Keys);
        Keys.RanDry = false;
        Keys.Keys.assign(c.Keys.begin(), c.Keys.end());
        const SetupOutcome outcome = RunSetup();
        // Together these two pin the script's length: one fails if the flow wanted more keys, the
        // other if it ended with some unread.
        EXPECT_FALSE(Keys.RanDry);
        EXPECT_TRUE(Keys.Keys.empty());
        if (c.Cfg.empty()) {
            EXPECT_EQ(outcome, SetupOutcome::Aborted);
            EXPECT_STREQ(SetupMessage(outcome), "teit Abortitn.\n");
            EXPECT_FALSE(fs::exists(SoundCfgName));
        } else {
            EXPECT_EQ(outcome, SetupOutcome::Saved);
            EXPECT_STREQ(SetupMessage(outcome), "Setuppi Savetetu.\n");
            EXPECT_EQ(FileBytes(SoundCfgName), c.Cfg);
        }
    }
}

TEST_F(SetupFlowTest, EveryRunStartsFromTheDefaults) {
    // Picks card 4, then leaves the port menu and the main menu with Esc. The PC is not powered on
    // again before the second run, so a choice that lived on would show as 0x04 in the first byte.
    Keys.Keys = {E, D, D, D, E, X, X};
    EXPECT_EQ(RunSetup(), SetupOutcome::Aborted);
    Keys.Keys = {D, E};
    EXPECT_EQ(RunSetup(), SetupOutcome::Saved);
    EXPECT_EQ(FileBytes(SoundCfgName),
              (std::vector<byte>{0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E}));
}

TEST_F(SetupFlowTest, TheModeIsSetAtBothEndsAndTheScreenClearedAtTheEnd) {
    // Drops any modes recorded during SetUp, so that the two entries expected below belong to
    // RunSetup alone.
    Keys.Modes.clear();
    Keys.Keys = {D, E};
    RunSetup();
    EXPECT_EQ(Keys.Modes, (std::vector<byte>{3, 3}));
    EXPECT_GE(Keys.Retraces, 2); // each menu drawing waits for a retrace
    for (int y = 0; y < 25; y++) {
        for (int x = 0; x < 80; x++) {
            // Either blank will do, as 0 and a space both show as nothing; attributes are not
            // compared. ASSERT stops at the first wrong cell instead of reporting up to 2000.
            ASSERT_TRUE(Char(x, y) == ' ' || Char(x, y) == 0) << x << "," << y;
        }
    }
}

TEST_F(SetupFlowTest, AFailedSaveOrAnAbortLeavesSoundCfgAsItWas) {
    // Nine bytes, one more than the record of eight, and with other values, so a partial overwrite
    // would show as well as a full one.
    const std::vector<byte> old = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    {
        // The block ends the stream's life, which puts the bytes in the file before RunSetup
        // starts.
        std::ofstream out(SoundCfgName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()),
                  static_cast<std::streamsize>(old.size()));
    }
    Keys.Keys = {E, D, D, E, E, E, E, E, X};
    EXPECT_EQ(RunSetup(), SetupOutcome::Aborted);
    EXPECT_EQ(FileBytes(SoundCfgName), old);

    // A SOUND.CFG that cannot be replaced: a directory with something in it.
    fs::remove(SoundCfgName);
    fs::create_directory(SoundCfgName);
    // The file keeps the directory from being empty, since an empty one could be removed like a
    // file. The temporary stream closes at the end of the statement.
    std::ofstream(fs::path(SoundCfgName) / "keep") << "x";
    Keys.Keys = {D, E};
    const SetupOutcome outcome = RunSetup();
    EXPECT_EQ(outcome, SetupOutcome::SaveFailed);
    EXPECT_STREQ(SetupMessage(outcome), "Vittu On Paska Kovalevy Sulla\n");
    EXPECT_TRUE(fs::is_directory(SoundCfgName));
    EXPECT_TRUE(fs::exists(fs::path(SoundCfgName) / "keep"));
    // Nothing is left behind beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
}

} // namespace
