/*
 * Tests the module loader, the wave loader and the sample conversion by building files byte by
 * byte in memory, writing them to temporary paths and loading them back. The small builders nest,
 * record inside chunk inside RIFF file, so a test can make one length disagree with the bytes that
 * follow it. Results come back two ways, as a returned pointer and in the global DSMStatus, which
 * tests preset so that a stale value cannot pass for a new one. LoaderTest keeps one current
 * module for its tests, while the card tests start and stop the kit themselves, because there the
 * order of loading, stopping and freeing is what is tested.
 */
#include "music/kit.h"
#include "music/loader.h"
#include "music/status_text.h"
#include "tests/support/dsm_bytes.h"
#include "tests/support/dsm_kit_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds at most one module at a time. A pointer taken from Module is valid until the next Load or
// the end of the test.
class LoaderTest : public SilentKitTest {
  protected:
    // Loads Data from a temporary file; the module is freed by the fixture.
    DSM* Load(const Bytes& Data, std::uint32_t FileOffset = 0) {
        const std::string Path = TempFile("loader.dsm", Data);
        // Releases the module of an earlier Load in the same test, so a loop over many cases does
        // not leak. On the first call, and after a failed load, Module is null here.
        DSMFree(Module);
        Module = DSMLoad(Path.c_str(), FileOffset);
        // The file can go before the module is looked at, since DSMLoad has finished with it.
        // Removing it here also covers tests that stop early at a failed ASSERT.
        std::remove(Path.c_str());
        return Module;
    }
    void TearDown() override {
        // The module goes before the base fixture's own teardown, so it is still freed in the
        // state the test left.
        DSMFree(Module);
        SilentKitTest::TearDown();
    }
    DSM* Module = nullptr;
};

std::uint32_t Size(const Bytes& B) {
    return static_cast<std::uint32_t>(B.size());
}
Bytes SongChunk() {
    return Chunk("SONG", SongBody({}));
}
Bytes EmptyPatt() {
    return Chunk("PATT", PattBody(EmptyRows()));
}
// Length goes into the record on its own and is not taken from Data, so a test can promise more
// bytes than it supplies: Inst(10, Bytes(4, 0)) is a chunk whose sample data ends 6 bytes early.
Bytes Inst(std::uint32_t Length, const Bytes& Data) {
    InstFields Fields;
    Fields.Length = Length;
    return Chunk("INST", InstBody(Fields, Data));
}

// Each failure's status, and what it means in words as the file's bytes tell it.
TEST_F(LoaderTest, FailuresSetTheirStatusAndLeaveNothing) {
    const Bytes Song = SongChunk();
    struct Case {
        const char* What;
        Bytes Data;
        std::uint32_t FileOffset;
        std::int16_t Status;
        // Left empty for the case with a file offset, where the wording is not compared.
        std::string Says;
    };
    const std::string Counted = ", before the chunks its RIFF header counts";
    const std::string TooLong = " bytes of sample data, more than the 65534 a module may hold";
    const std::string Shorter = ", less than its own length word";
    // The byte positions add up from a 12-byte RIFF header, 8 bytes per chunk header, 192 for a
    // song, 64 for an instrument record and 2 for a pattern's length word. A file with one song
    // thus ends at 12 + 8 + 192 = 212. In the last case the chunks start at 12, 12 + 76 = 88 and
    // 88 + 74 = 162, and the third ends 2 bytes short at 162 + 8 + 64 + 2 = 236. Pattern lengths 0
    // and 1 share their wording but differ in status.
    const Case Cases[] = {
        {"form type WAVE", Riff(4, {}, "WAVE"), 0, DSMErrFormat,
         "not a module of this format (a RIFF file of form type \"WAVE\", not \"DSMF\")"},
        {"first code not RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'D', 'S', 'M', 'F'}, 0,
         DSMErrFormat, "not a module of this format (it does not begin with \"RIFF\")"},
        {"header short", Bytes{'R', 'I', 'F', 'F', 4, 0, 0}, 0, DSMErrRead,
         "the file ends at byte 7, inside the RIFF header, which starts at byte 0"},
        {"offset past the end", Riff({}), 100, DSMErrRead, ""},
        {"count beyond the chunks", Riff(Size(Song) + 12, Song), 0, DSMErrRead,
         "the file ends at byte 212" + Counted},
        {"count below 4 wraps", Riff(0, Song), 0, DSMErrRead,
         "the file ends at byte 212" + Counted},
        {"chunk header short", Riff(Size(Song) + 12, Concat({Song, Bytes{'P', 'A'}})), 0,
         DSMErrRead, "the file ends at byte 214, inside a chunk header, which starts at byte 212"},
        {"song body short", Riff(4 + 8 + 192, Chunk("SONG", 192, Bytes(100, 0))), 0, DSMErrRead,
         "the file ends at byte 120, inside the song chunk, which starts at byte 12"},
        {"skip past a short chunk then nothing", Riff(4 + 8 + 5 + 8, Chunk("JUNK", Bytes(5, 1))), 0,
         DSMErrRead, "the file ends at byte 25" + Counted},
        {"instrument record short", Riff(Chunk("INST", 64, Bytes(30, 0))), 0, DSMErrRead,
         "the file ends at byte 50, inside instrument 1's chunk, which starts at byte 12"},
        {"sample data short", Riff(Inst(10, Bytes(4, 0))), 0, DSMErrRead,
         "the file ends at byte 88, inside instrument 1's chunk, which starts at byte 12"},
        {"sample of 65535 bytes", Riff(Inst(65535, Bytes(65535, 0))), 0, DSMErrRead,
         "instrument 1 has 65535" + TooLong},
        {"sample of 4 GiB", Riff(Inst(0xFFFFFFFF, Bytes(16, 0))), 0, DSMErrRead,
         "instrument 1 has 4294967295" + TooLong},
        {"pattern length 0", Riff(Concat({EmptyPatt(), Chunk("PATT", PattBody(0, {}))})), 0,
         DSMErrNoMemory, "pattern 1's chunk at byte 86 gives the pattern a length of 0" + Shorter},
        {"pattern length 1", Riff(Chunk("PATT", PattBody(1, {}))), 0, DSMErrRead,
         "pattern 0's chunk at byte 12 gives the pattern a length of 1" + Shorter},
        {"pattern rows short", Riff(Chunk("PATT", PattBody(66, EmptyRows(10)))), 0, DSMErrRead,
         "the file ends at byte 32, inside pattern 0's chunk, which starts at byte 12"},
        {"pattern length word short", Riff(Chunk("PATT", Bytes{66})), 0, DSMErrRead,
         "the file ends at byte 21, inside pattern 0's chunk, which starts at byte 12"},
        {"failure after instruments and patterns",
         Riff(Concat({Inst(4, {1, 2, 3, 4}), EmptyPatt(), Inst(4, {1, 2})})), 0, DSMErrRead,
         "the file ends at byte 236, inside instrument 2's chunk, which starts at byte 162"},
    };
    for (const Case& C : Cases) {
        // Cleared for each case, or the status left by the case before could satisfy the check
        // below.
        DSMStatus = 0;
        EXPECT_EQ(Load(C.Data, C.FileOffset), nullptr) << C.What;
        EXPECT_EQ(DSMStatus, C.Status) << C.What;
        // DSMDescribeFailure is given the whole buffer and no offset, so its wording is checked
        // just for files that start at byte 0.
        if (C.FileOffset == 0) {
            EXPECT_EQ(DSMDescribeFailure(C.Data.data(), C.Data.size(), C.Status), C.Says) << C.What;
        }
    }
}

TEST_F(LoaderTest, OnlyRegularFilesAreOpened) {
    const std::string Folder = TempFile("folder", {});
    // TempFile leaves a regular file at this path. It has to go before mkdir can use the name.
    std::remove(Folder.c_str());
    ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
    const std::string Fifo = Folder + "/fifo";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    // A folder, a pipe and an endless device: opening a pipe that has no writer can block, and
    // /dev/zero has no end to reach. Both loaders have to refuse them with DSMErrOpen.
    for (const std::string& Name : {Folder, Fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(Name);
        DSMStatus = 0;
        EXPECT_EQ(DSMLoad(Name.c_str(), 0), nullptr);
        EXPECT_EQ(DSMStatus, DSMErrOpen);
        DSMStatus = 0;
        EXPECT_EQ(DSMLoadSample(Name.c_str(), 0), nullptr);
        EXPECT_EQ(DSMStatus, DSMErrOpen);
    }
    // The pipe goes first, because rmdir removes a folder only when it is empty.
    std::remove(Fifo.c_str());
    rmdir(Folder.c_str());
}

TEST_F(LoaderTest, EmptyModuleLoadsAllZeroAndLeavesStatus) {
    // An arbitrary value that must survive: a successful load does not reset DSMStatus, so callers
    // have to judge success by the returned pointer.
    DSMStatus = 77;
    ASSERT_NE(Load(Riff({})), nullptr);
    EXPECT_EQ(DSMStatus, 77);
    const DSMSong Zero{};
    EXPECT_EQ(std::memcmp(&Module->Song, &Zero, sizeof Zero), 0);
    for (DSMInst* I : Module->Inst)
        EXPECT_EQ(I, nullptr);
    for (DSMPatt* P : Module->Patt)
        EXPECT_EQ(P, nullptr);
}

TEST_F(LoaderTest, OddChunkHasNoPadByte) {
    // One row of three bytes, ended by its 0, then 63 empty rows of one byte each: 66 bytes for 64
    // rows. The JUNK chunk before it has 5 bytes, and the pattern follows at once, without the pad
    // byte usual in RIFF files. A loader that skipped one would read the next chunk header a byte
    // late.
    const Bytes Rows = Concat({Bytes{0x81, 49, 0}, EmptyRows(63)});
    ASSERT_NE(Load(Riff(Concat({Chunk("JUNK", Bytes(5, 0xAA)), Chunk("PATT", PattBody(Rows))}))),
              nullptr);
    ASSERT_NE(Module->Patt[0], nullptr);
    // Length counts its own 2-byte word, so it is 68 here, while Data starts at the first row
    // after that word.
    EXPECT_EQ(Module->Patt[0]->Length, 2 + Rows.size());
    EXPECT_EQ(Bytes(Module->Patt[0]->Data, Module->Patt[0]->Data + Rows.size()), Rows);
}

TEST_F(LoaderTest, ShortSongChunkFillsTheFrontOnly) {
    SongFields Fields;
    Fields.Orders.assign(128, 7);
    const Bytes Body = SongBody(Fields);
    // The order list starts at byte 64 of the record, so 100 bytes hold its first 100 - 64 = 36
    // entries. Entry 35 is the last one filled, and entry 36 onwards stays zero.
    ASSERT_NE(Load(Riff(Chunk("SONG", Bytes(Body.begin(), Body.begin() + 100)))), nullptr);
    EXPECT_EQ(Module->Song.InitBPM, 125);
    EXPECT_EQ(Module->Song.Orders[35], 7);
    EXPECT_EQ(Module->Song.Orders[36], 0);
    EXPECT_EQ(Module->Song.Orders[127], 0);
}

TEST_F(LoaderTest, LaterSongChunkOverwritesAndLongOneIsCut) {
    SongFields First;
    First.InitTempo = 3;
    SongFields Second;
    Second.InitTempo = 9;
    Second.Orders.assign(128, 5);
    Bytes Long = SongBody(Second);
    Long.insert(Long.end(), 8, 0xEE); // 200 bytes: the tail is not part of the record
    ASSERT_NE(
        Load(Riff(Concat({Chunk("SONG", SongBody(First)), Chunk("SONG", Long), EmptyPatt()}))),
        nullptr);
    EXPECT_EQ(Module->Song.InitTempo, 9);
    EXPECT_EQ(Module->Song.Orders[127], 5);
    // The pattern follows the 200-byte song chunk, so finding it shows that the walk moved on by
    // the chunk's stated length and not by the 192 bytes it kept.
    EXPECT_NE(Module->Patt[0], nullptr);
}

TEST_F(LoaderTest, CountEndingOnAnEarlierChunkIgnoresTheRest) {
    const Bytes Patt = EmptyPatt();
    // The count covers the form type and one pattern, 4 + 74 = 78 bytes. The walk ends there, so
    // the stray bytes are not read as a chunk header and the second pattern is not loaded.
    ASSERT_NE(Load(Riff(Size(Patt) + 4, Concat({Patt, Bytes{'g', 'a', 'r', 'b'}, Patt}))), nullptr);
    EXPECT_NE(Module->Patt[0], nullptr);
    EXPECT_EQ(Module->Patt[1], nullptr);
}

TEST_F(LoaderTest, ModuleInsideALargerFile) {
    // The ten leading bytes are no RIFF header, so the load succeeds only if reading starts at the
    // offset, and the chunk walk has to count from there too.
    const Bytes Module10 = Concat({Bytes(10, 0xFF), Riff(Concat({SongChunk(), EmptyPatt()}))});
    ASSERT_NE(Load(Module10, 10), nullptr);
    EXPECT_EQ(Module->Song.InitTempo, 6);
    EXPECT_NE(Module->Patt[0], nullptr);
}

TEST_F(LoaderTest, NumbersComeFromTheOrderAmongChunksOfOneKind) {
    InstFields A;
    A.Name = "first";
    InstFields B;
    B.Name = "second";
    const Bytes P0 = Chunk("PATT", PattBody(EmptyRows()));
    const Bytes P1 = Chunk("PATT", PattBody(Concat({Bytes{0x40, 2, 0}, EmptyRows(63)})));
    // The kinds are interleaved on purpose: P1 is the fourth chunk of the file but pattern 1, and
    // the last chunk is instrument 1.
    ASSERT_NE(Load(Riff(Concat({P0, Chunk("INST", InstBody(A, {})), SongChunk(), P1,
                                Chunk("INST", InstBody(B, {}))}))),
              nullptr);
    ASSERT_NE(Module->Inst[1], nullptr);
    EXPECT_STREQ(Module->Inst[0]->SampleName, "first");
    EXPECT_STREQ(Module->Inst[1]->SampleName, "second");
    EXPECT_EQ(Module->Inst[2], nullptr);
    EXPECT_EQ(Module->Patt[1]->Data[0], 0x40);
}

TEST_F(LoaderTest, InstrumentRecordFields) {
    InstFields F;
    F.Flags = DSMInstLooped | DSMInstSigned;
    F.Volume = 33;
    F.Length = 4;
    F.LoopStart = 1;
    F.LoopEnd = 3;
    F.MidCRate = 22050;
    F.Period = 162;
    // Exactly 28 characters, which leaves no room for a closing zero in the 28 bytes compared
    // below. That is why the check uses memcmp and not a string comparison.
    F.Name = "a name of all twenty-eight c";
    ASSERT_NE(Load(Riff(Chunk("INST", InstBody(F, {1, 2, 3, 4})))), nullptr);
    const DSMInst& I = *Module->Inst[0];
    EXPECT_STREQ(I.FileName, "SAMPLE.RAW");
    EXPECT_EQ(I.Flags, F.Flags);
    EXPECT_EQ(I.Volume, 33);
    EXPECT_EQ(I.Length, 4u);
    EXPECT_EQ(I.LoopStart, 1u);
    EXPECT_EQ(I.LoopEnd, 3u);
    EXPECT_EQ(I.MidCRate, 22050);
    EXPECT_EQ(I.Period, 162);
    EXPECT_EQ(std::memcmp(I.SampleName, F.Name.data(), 28), 0);
    // The silent device keeps no copy, so nothing points at released memory.
    EXPECT_EQ(I.Address, nullptr);
}

TEST_F(LoaderTest, SampleLengthLimits) {
    // 65534 is the largest length accepted; the failure table above has 65535 refused. A length of
    // 0 is valid as well and leaves Address null.
    ASSERT_NE(Load(Riff(Concat({Inst(0, {}), Inst(65534, Bytes(65534, 0x80))}))), nullptr);
    EXPECT_EQ(Module->Inst[0]->Length, 0u);
    EXPECT_EQ(Module->Inst[0]->Address, nullptr);
    EXPECT_EQ(Module->Inst[1]->Length, 65534u);
}

TEST_F(LoaderTest, ChunksBeyondTheRecordAreSkipped) {
    Bytes Chunks;
    // Two instruments more than the module has places for, each marked with its index as its
    // volume. The last place must hold DSMMaxInsts - 1, which shows that the extra ones did not
    // overwrite it.
    for (int i = 0; i < DSMMaxInsts + 2; i++) {
        InstFields F;
        F.Volume = static_cast<byte>(i);
        F.Length = 2;
        Chunks = Concat({Chunks, Chunk("INST", InstBody(F, {1, 2}))});
    }
    for (int i = 0; i < DSMMaxPatts + 2; i++)
        Chunks = Concat(
            {Chunks, Chunk("PATT", PattBody(Concat({Bytes{0x20, byte(i), 0}, EmptyRows(63)})))});
    // The song comes last, so it is reached only if the surplus chunks are stepped over and do not
    // end the load.
    Chunks = Concat({Chunks, SongChunk()});
    ASSERT_NE(Load(Riff(Chunks)), nullptr);
    EXPECT_EQ(Module->Inst[DSMMaxInsts - 1]->Volume, DSMMaxInsts - 1);
    EXPECT_EQ(Module->Patt[DSMMaxPatts - 1]->Data[1], DSMMaxPatts - 1);
    EXPECT_EQ(Module->Song.InitBPM, 125); // the walk went on after the skipped chunks
}

TEST_F(LoaderTest, PatternOfLengthTwoHasNoRows) {
    // Length 2 is the smallest valid value: it covers the length word itself and leaves no row
    // bytes.
    ASSERT_NE(Load(Riff(Chunk("PATT", PattBody(2, {})))), nullptr);
    EXPECT_EQ(Module->Patt[0]->Length, 2);
}

TEST(LoaderWithoutKit, SampleDataNeedsAStartedKit) {
    TestHost Machine;
    // The machine is powered on but DSMInit is not called, so there is no device to take sample
    // data.
    PcPowerOn(Machine);
    InstFields F;
    F.Length = 3;
    const std::string WithData = TempFile("data.dsm", Riff(Chunk("INST", InstBody(F, {1, 2, 3}))));
    DSMStatus = 0;
    EXPECT_EQ(DSMLoad(WithData.c_str(), 0), nullptr);
    EXPECT_EQ(DSMStatus, DSMErrDevice);
    std::remove(WithData.c_str());

    // With no sample data to place, the same loader works before the kit is started.
    const std::string NoData = TempFile(
        "nodata.dsm",
        Riff(Concat({Chunk("INST", InstBody({}, {})), Chunk("PATT", PattBody(EmptyRows()))})));
    DSM* Module = DSMLoad(NoData.c_str(), 0);
    EXPECT_NE(Module, nullptr);
    DSMFree(Module);
    std::remove(NoData.c_str());
}

// The data reaches the device converted, and the module owns exactly what stays in main
// memory: the leak checker and the freeing below see to the rest.
TEST(LoaderWithCards, DataIsConvertedAndFreedByTheCardsRules) {
    TestHost Machine;
    PcPowerOn(Machine);
    InstFields F;
    F.Flags = DSMInstDelta;
    F.Length = 3;
    const std::string Path = TempFile(
        "cards.dsm",
        Riff(Concat({Chunk("INST", InstBody(F, {0x80, 1, 1})), Chunk("INST", InstBody({}, {}))})));
    // The module is freed while its card runs, after the kit has stopped, or while the kit runs
    // another card (Sound Blaster data lives in main memory, Gravis Ultrasound data on the card).
    enum class FreeWhen { CardRuns, KitStopped, OtherCardRuns };
    struct Case {
        byte CardID;
        FreeWhen When;
    };
    // Starts the kit on the given card and returns DSMInit's result, 0 on success. The address and
    // rate are the same for both cards.
    const auto Start = [](byte CardID) {
        DSMCard Card{};
        Card.CardID = CardID;
        Card.IOAddr = 0x220;
        Card.MixRate = 22050;
        return DSMInit(&Card);
    };
    for (const Case C : {Case{1, FreeWhen::CardRuns}, Case{1, FreeWhen::KitStopped},
                         Case{1, FreeWhen::OtherCardRuns}, Case{5, FreeWhen::CardRuns},
                         Case{5, FreeWhen::KitStopped}, Case{5, FreeWhen::OtherCardRuns}}) {
        ASSERT_EQ(Start(C.CardID), 0) << int(C.CardID);
        DSM* Module = DSMLoad(Path.c_str(), 0);
        ASSERT_NE(Module, nullptr);
        ASSERT_NE(Module->Inst[0]->Address, nullptr);
        // The bytes 0x80, 1, 1 are differences: they add up to 0x80, 0x81, 0x82, and turning
        // unsigned into signed flips the top bit, giving 0, 1, 2.
        EXPECT_EQ(Bytes(Module->Inst[0]->Address, Module->Inst[0]->Address + 3), (Bytes{0, 1, 2}));
        EXPECT_EQ(Module->Inst[1]->Address, nullptr);
        switch (C.When) {
        case FreeWhen::CardRuns:
            DSMFree(Module);
            DSMDone();
            break;
        case FreeWhen::KitStopped:
            // The kit is stopped with the module still loaded, so DSMFree has to cope with a card
            // that is no longer running.
            DSMDone();
            DSMFree(Module);
            break;
        case FreeWhen::OtherCardRuns:
            DSMDone();
            // Swaps card 1 for 5 or 5 for 1. Freeing must go by where the data was placed at load
            // time; judging by the running card would mix up main memory and card memory.
            ASSERT_EQ(Start(C.CardID == 1 ? 5 : 1), 0);
            DSMFree(Module);
            DSMDone();
            break;
        }
    }
    std::remove(Path.c_str());
}

TEST(SampleConversion, DeltaThenSign) {
    struct Case {
        word Flags;
        Bytes In;
        Bytes Out;
    };
    // Differences are summed first, modulo 256, and the sign is changed afterwards unless
    // DSMInstSigned is set. In the second case 0x7F + 0x01 = 0x80, and 0x80 + 0xFE = 0x17E, kept
    // as 0x7E. With no flags just the top bit flips, so 0xFF becomes 0x7F. DSMInstLooped has no
    // effect on the bytes.
    const Case Cases[] = {
        {DSMInstDelta, {0x80, 0x01, 0x01}, {0x00, 0x01, 0x02}},
        {DSMInstDelta | DSMInstSigned, {0x7F, 0x01, 0xFE}, {0x7F, 0x80, 0x7E}},
        {0, {0x00, 0x80, 0xFF}, {0x80, 0x00, 0x7F}},
        {DSMInstSigned | DSMInstLooped, {0x00, 0x80, 0xFF}, {0x00, 0x80, 0xFF}},
    };
    for (const Case& C : Cases) {
        Bytes Data = C.In;
        DSMConvertSample(C.Flags, reinterpret_cast<std::int8_t*>(Data.data()), 3);
        EXPECT_EQ(Data, C.Out) << "flags " << C.Flags;
        // Encoding must undo the conversion exactly, so the same buffer is turned back and
        // compared with the input.
        DSMEncodeSample(C.Flags, reinterpret_cast<std::int8_t*>(Data.data()), 3);
        EXPECT_EQ(Data, C.In) << "flags " << C.Flags;
    }
}

TEST_F(LoaderTest, AllocSampleDataConvertsInPlace) {
    Bytes Data = {0x80, 0x01, 0x01};
    DSMInst I{};
    I.Flags = DSMInstDelta;
    I.Length = 3;
    // The instrument borrows the vector's memory, so the conversion shows up in Data itself.
    I.Address = reinterpret_cast<std::int8_t*>(Data.data());
    EXPECT_EQ(DSMAllocSampleData(&I), 0);
    EXPECT_EQ(Data, (Bytes{0x00, 0x01, 0x02}));
    DSMDone();
    Data = {0x80, 0x01, 0x01};
    // Once the kit has stopped, the same call must report an error through its return value.
    EXPECT_NE(DSMAllocSampleData(&I), 0);
}

// Builds a wave file with a 16-byte format chunk. DataLength is written as given, apart from the
// size of Data, so a file can claim more sample bytes than it has.
Bytes Wave(word Format, word Channels, std::uint32_t Rate, word Bits, const Bytes& Data,
           std::uint32_t DataLength) {
    Bytes Out = {'R', 'I', 'F', 'F'};
    // The RIFF count leaves out its own 8-byte header: 4 for the form type, 8 + 16 for the format
    // chunk and 8 for the data header make 36, plus the data.
    PutLE(Out, 36 + DataLength, 4);
    Out.insert(Out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(Out, 16, 4);
    PutLE(Out, Format, 2);
    PutLE(Out, Channels, 2);
    PutLE(Out, Rate, 4);
    PutLE(Out, Rate * Channels, 4);
    PutLE(Out, Channels, 2);
    PutLE(Out, Bits, 2);
    Out.insert(Out.end(), {'d', 'a', 't', 'a'});
    PutLE(Out, DataLength, 4);
    Out.insert(Out.end(), Data.begin(), Data.end());
    return Out;
}

TEST_F(LoaderTest, WaveFileAsOneInstrument) {
    const std::string Good = TempFile("good.wav", Wave(1, 1, 11025, 8, Bytes(40000, 0x80), 40000));
    DSMInst* I = DSMLoadSample(Good.c_str(), 0);
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(I->Volume, 64);
    EXPECT_EQ(I->MidCRate, 11025);
    EXPECT_EQ(I->Period, 3579364 / 11025);
    // The 40000 bytes of the file are cut to 32767 and the load still succeeds. The period above
    // is a whole-number division: 3579364 / 11025 gives 324.
    EXPECT_EQ(I->Length, 32767u);
    EXPECT_EQ(I->Flags, 0);
    DSMFreeSample(I);
    std::remove(Good.c_str());

    struct Case {
        const char* What;
        Bytes Data;
        std::int16_t Status;
    };
    // A wave file of the wrong kind gives DSMErrFormat, while one that promises 10 bytes and holds
    // 4 gives DSMErrRead. A module passed as a sample also counts as a read error.
    const Case Cases[] = {
        {"stereo", Wave(1, 2, 11025, 8, Bytes(4, 0), 4), DSMErrFormat},
        {"16-bit", Wave(1, 1, 11025, 16, Bytes(4, 0), 4), DSMErrFormat},
        {"not PCM", Wave(3, 1, 11025, 8, Bytes(4, 0), 4), DSMErrFormat},
        {"rate 0", Wave(1, 1, 0, 8, Bytes(4, 0), 4), DSMErrFormat},
        {"a module", Riff({}), DSMErrRead},
        {"data short", Wave(1, 1, 8000, 8, Bytes(4, 0), 10), DSMErrRead},
    };
    for (const Case& C : Cases) {
        const std::string Path = TempFile("bad.wav", C.Data);
        DSMStatus = 0;
        EXPECT_EQ(DSMLoadSample(Path.c_str(), 0), nullptr) << C.What;
        EXPECT_EQ(DSMStatus, C.Status) << C.What;
        std::remove(Path.c_str());
    }
    EXPECT_EQ(DSMLoadSample("/nonexistent/a.wav", 0), nullptr);
    // No reset is needed before this check, because the last case above leaves DSMErrRead.
    EXPECT_EQ(DSMStatus, DSMErrOpen);
}

// A sample's rate must fit its 16-bit MidCRate and leave a period that fits 16 bits too.
TEST_F(LoaderTest, WaveRatesAtTheEdges) {
    struct Case {
        std::uint32_t Rate;
        bool Loads;
    };
    // 3579364 / 54 is 66284, too large for 16 bits, while 3579364 / 55 is 65079 and fits. At the
    // top, 65535 is the largest rate a 16-bit field holds.
    for (const Case C : {Case{54, false}, Case{55, true}, Case{65535, true}, Case{65536, false}}) {
        const std::string Path = TempFile("rate.wav", Wave(1, 1, C.Rate, 8, Bytes(4, 0x80), 4));
        DSMStatus = 0;
        DSMInst* I = DSMLoadSample(Path.c_str(), 0);
        // Removed before the checks, so the early continue for refused rates leaves no file
        // behind.
        std::remove(Path.c_str());
        EXPECT_EQ(I != nullptr, C.Loads) << C.Rate;
        if (I == nullptr) {
            EXPECT_EQ(DSMStatus, DSMErrFormat) << C.Rate;
            continue;
        }
        EXPECT_EQ(I->MidCRate, C.Rate);
        EXPECT_EQ(I->Period, 3579364 / C.Rate);
        DSMFreeSample(I);
    }
}

} // namespace
