/*
 * Feeds small hand-made files to the picture, sprite and palette readers and checks what reaches
 * memory and the DAC. LoadBOB and LoadPcx skip a header, expand runs into a buffer of fixed size
 * and fill up with 255 when the data ends early; GetPalette takes its table from the end of the
 * file. The last test runs the readers in child processes, since a file that cannot be opened ends
 * the program.
 */
#include "demo/exit.h"
#include "demo/pictures.h"
#include "demo/screen.h"

#include "pc/host.h"
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<byte>;

class PicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PcPowerOn(Pc);
        Set256();
        std::string pattern = (fs::temp_directory_path() / "demo_draw_pictures_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        // The recorder may still point to a vector local to a test that has ended, so it is
        // switched off here too.
        PcRecordPortWrites(nullptr);
        fs::remove_all(Dir);
    }
    std::string File(const Bytes& bytes) {
        // The counter gives each file of a test its own name, so a later one does not overwrite an
        // earlier one.
        const std::string path = (Dir / ("f" + std::to_string(Count++))).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A picture file: 128 header bytes that are never read, then the coded data.
    std::string Coded(const Bytes& data) {
        // 0xC7 is itself a run marker, so a reader that began inside the header would produce runs
        // of 0xC7 and fail the comparison.
        Bytes bytes(128, 0xC7);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return File(bytes);
    }
    std::string Missing() const { return (Dir / "missing.tav").string(); }

    TestHost Pc;
    fs::path Dir;
    int Count = 0;
};

// The sprite buffer with guard bytes on either side.
struct GuardedBob {
    std::array<byte, 16 + BobBytes + 16> Bytes;
    GuardedBob() { Bytes.fill(0x5A); }
    // The readers get the address just past the first 16 guard bytes, so a write one byte outside
    // the sprite on either side changes a 0x5A.
    byte* Bob() { return Bytes.data() + 16; }
    bool GuardsIntact() const {
        return std::all_of(Bytes.begin(), Bytes.begin() + 16, [](byte b) { return b == 0x5A; }) &&
               std::all_of(Bytes.end() - 16, Bytes.end(), [](byte b) { return b == 0x5A; });
    }
};

} // namespace

TEST_F(PicturesTest, DecodesRunsAndLiterals) {
    struct Case {
        const char* Name;
        Bytes Data;
        Bytes Expected; // the first pixels; the rest is 255, where the data ran out
    };
    // A byte from 0xC0 up holds a run length in its low six bits and the next byte is the value:
    // 0xFF, 0x07 is 63 pixels of 7. A pixel of 0xC0 or more therefore needs a run of one, as in
    // 0xC1, 0xC5.
    const std::vector<Case> cases{
        {"empty run consumes its value", {0xC0, 0x33, 0x01}, {0x01}},
        {"run of one", {0xC1, 0xC5, 0x02}, {0xC5, 0x02}},
        {"literal below the marker range", {0xBF, 0x00}, {0xBF, 0x00}},
        {"run of 63",
         {0xFF, 0x07, 0x09},
         [] {
             Bytes b(63, 0x07);
             b.push_back(0x09);
             return b;
         }()},
        {"runs flow on", {0xC3, 0x04, 0xC2, 0x05}, {4, 4, 4, 5, 5}},
        {"header only", {}, {}},
        {"marker without its value", {0x10, 0xC2}, {0x10, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        GuardedBob bob;
        LoadBOB(bob.Bob(), Coded(c.Data).c_str());
        Bytes expected = c.Expected;
        expected.resize(BobBytes, 0xFF);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bob.Bob())) << c.Name;
        EXPECT_TRUE(bob.GuardsIntact()) << c.Name;
    }
}

TEST_F(PicturesTest, RunPastTheEndStoresWhatFits) {
    // The single pixels leave room for two more. Of the run of 63 two are stored and 61 dropped,
    // and the 0x08 after it finds no room.
    Bytes data(BobBytes - 2, 0x01);
    data.insert(data.end(), {0xFF, 0x07, 0x08});
    GuardedBob bob;
    LoadBOB(bob.Bob(), Coded(data).c_str());
    EXPECT_EQ(bob.Bob()[BobBytes - 3], 0x01);
    EXPECT_EQ(bob.Bob()[BobBytes - 2], 0x07);
    EXPECT_EQ(bob.Bob()[BobBytes - 1], 0x07);
    EXPECT_TRUE(bob.GuardsIntact());
}

TEST_F(PicturesTest, PictureFillsTheBufferOnly) {
    // The known fill and the copy of the DAC show at the end that LoadPcx touched neither the
    // screen nor the colours.
    std::memset(VideoPtr, 0x11, FrameBytes);
    const Bytes dacBefore(PcDac(), PcDac() + 768);

    LoadPcx(Coded({}).c_str());
    EXPECT_TRUE(std::all_of(PuhverPtr, PuhverPtr + FrameBytes, [](byte b) { return b == 0xFF; }));

    // Exactly 64,000 pixels, row ends crossed by runs, then a palette that is not applied.
    Bytes data;
    // 0xF2 is a run of 50, and 1280 of them make 64,000 pixels. As 320 is not a multiple of 50,
    // the seventh run covers pixels 300 to 349 and crosses the first row's end.
    for (int i = 0; i < FrameBytes / 50; ++i) {
        data.insert(data.end(), {0xF2, static_cast<byte>(i & 0x7F)});
    }
    data.push_back(12);
    data.insert(data.end(), 768, 0xFC);
    LoadPcx(Coded(data).c_str());
    EXPECT_EQ(PuhverPtr[0], 0);
    EXPECT_EQ(PuhverPtr[50], 1);
    // The last run has i = 1279, and 1279 & 0x7F is 127.
    EXPECT_EQ(PuhverPtr[FrameBytes - 1], static_cast<byte>((FrameBytes / 50 - 1) & 0x7F));
    EXPECT_TRUE(std::all_of(VideoPtr, VideoPtr + FrameBytes, [](byte b) { return b == 0x11; }));
    EXPECT_TRUE(std::equal(dacBefore.begin(), dacBefore.end(), PcDac()));
}

TEST_F(PicturesTest, PaletteComesFromTheLastBytes) {
    Bytes file(100, 0xEE); // whatever lies before the table
    for (int i = 0; i < 768; ++i) {
        // The DAC takes six bits per colour, so values are shifted right by two: 0xFF gives 63,
        // 0x04 gives 1 and 0x03 gives 0.
        file.push_back(static_cast<byte>(i % 3 == 0 ? 0xFF : i % 3 == 1 ? 0x04 : 0x03));
    }
    // This is the red of entry 255, so 0x80 becomes 0x20 there. A table read from a shifted
    // position would put it elsewhere.
    file[file.size() - 3] = 0x80;
    std::vector<PortWriteRecord> writes;
    PcRecordPortWrites(&writes);
    GetPalette(File(file).c_str());
    PcRecordPortWrites(nullptr);

    // An entry takes four writes, its index to port 0x3C8 and then red, green and blue to 0x3C9,
    // which makes 1024.
    ASSERT_EQ(writes.size(), 256u * 4);
    for (int k = 0; k < 256; ++k) {
        const byte red = k == 255 ? 0x20 : 63;
        const std::vector<PortWriteRecord> entry{
            {0x3C8, static_cast<byte>(k)}, {0x3C9, red}, {0x3C9, 1}, {0x3C9, 0}};
        EXPECT_TRUE(std::equal(entry.begin(), entry.end(), writes.begin() + 4 * k)) << k;
        EXPECT_EQ(PcDac()[3 * k], red) << k;
        EXPECT_EQ(PcDac()[3 * k + 1], 1) << k;
        EXPECT_EQ(PcDac()[3 * k + 2], 0) << k;
    }
}

TEST_F(PicturesTest, PaletteFileOfTableOnlyOrLess) {
    Bytes table(768);
    for (int i = 0; i < 768; ++i) {
        // The product is cut to a byte, so after the shift entry i holds i & 63: the last, 767,
        // gives 252 >> 2 = 63.
        table[i] = static_cast<byte>(i * 4);
    }
    GetPalette(File(table).c_str());
    EXPECT_EQ(PcDac()[0], 0);
    EXPECT_EQ(PcDac()[1], 1);
    EXPECT_EQ(PcDac()[767], static_cast<byte>((767 * 4 & 0xFF) >> 2));

    // Seven bytes hold two whole entries; the rest of the DAC stays as it was.
    const Bytes before(PcDac(), PcDac() + 768);
    // Shifted by two, the first six bytes give the values expected below; the seventh would begin
    // a third entry and is dropped.
    GetPalette(File({0xFC, 0xF8, 0xF4, 0x08, 0x0C, 0x10, 0xFF}).c_str());
    const Bytes expected{63, 62, 61, 2, 3, 4};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), PcDac()));
    EXPECT_TRUE(std::equal(before.begin() + 6, before.end(), PcDac() + 6));
}

namespace {

// The exit handler notes that it ran and for which file; the message must already be out.
void NoteExit(const char* file) {
    std::printf("<given back: %s>", file);
}

// Runs a reader on a missing file in a child whose standard output goes to path.
template <typename Reader>
void ExpectExitWithMessage(Reader read, const std::string& file, const std::string& path,
                           const std::string& message) {
    // EXPECT_EXIT matches only standard error, so standard output goes to a file that the parent
    // reads afterwards. Code 3 means that the redirection failed and 4 that the reader returned;
    // both differ from the expected 1.
    EXPECT_EXIT(
        {
            DemoSetExitHandler(NoteExit);
            if (std::freopen(path.c_str(), "wb", stdout) == nullptr) {
                std::_Exit(3);
            }
            read();
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(1), "");
    std::ifstream in(path, std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The order in the file proves that the message came before the handler, and that both were
    // flushed before the process ended.
    EXPECT_EQ(printed, message + "<given back: " + file + ">");
}

} // namespace

// A directory or a FIFO in a picture's place is a file that cannot be opened: never decoded,
// never waited on.
TEST_F(PicturesTest, MissingFilesEndTheProgramWithTheirMessage) {
    const std::string out = (Dir / "stdout.txt").string();
    const std::string folder = (Dir / "folder").string();
    const std::string fifo = (Dir / "fifo").string();
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // No process has this FIFO open for writing, so an ordinary blocking open for reading would
    // hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {Missing(), folder, fifo}) {
        SCOPED_TRACE(name);
        ExpectExitWithMessage([&] { LoadPcx(name.c_str()); }, name, out,
                              "\nunable to open picture file");
        byte bob[BobBytes];
        ExpectExitWithMessage([&] { LoadBOB(bob, name.c_str()); }, name, out,
                              "\nunable to open file");
        ExpectExitWithMessage([&] { GetPalette(name.c_str()); }, name, out,
                              "\nunable to open palette file");
    }
}
