/*
 * Checks the module writer by building a small song in memory, writing it out and examining the
 * bytes in three ways: loaded back through the loader, walked chunk by chunk, and opened by
 * libopenmpt. Each test starts from the content that Fill sets up. Fill's values match those the
 * writer puts out by itself, so that the round trip can compare whole song records.
 */
#include "music/loader.h"
#include "music/writer.h"
#include "tests/support/dsm_bytes.h"
#include "tests/support/dsm_kit_fixture.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>
#include <unistd.h>

namespace {

// A module in memory form, as the loader would leave it under a device that mixes from main
// memory: records and data owned here.
struct MemoryModule {
    DSM Module{};
    // Module holds raw pointers to these records. Growing the vector moves the unique_ptr, not the
    // record, so they stay valid.
    std::vector<std::unique_ptr<DSMInst>> Insts;
    std::vector<std::unique_ptr<DSMPatt>> Patts;
    // An entry must not be resized once its data pointer has been handed to an instrument or a
    // pattern.
    std::vector<Bytes> Store;

    // Number counts from 1, so instrument 1 goes to Inst[0]. Signed holds the samples in working
    // form whatever Flags says; the flags name the form they take in the file. Empty data leaves
    // Address null.
    DSMInst& AddInst(int Number, word Flags, const Bytes& Signed, const char* Name) {
        Insts.push_back(std::make_unique<DSMInst>());
        DSMInst& I = *Insts.back();
        std::strcpy(I.FileName, "NOTE.SMP");
        std::strcpy(I.SampleName, Name);
        I.Flags = Flags;
        I.Volume = 48;
        I.Length = static_cast<std::uint32_t>(Signed.size());
        I.LoopStart = 0;
        I.LoopEnd = I.Length;
        I.MidCRate = 8363;
        I.Period = 428;
        if (!Signed.empty()) {
            Store.push_back(Signed);
            I.Address = reinterpret_cast<std::int8_t*>(Store.back().data());
        }
        Module.Inst[Number - 1] = &I;
        return I;
    }
    void AddPatt(int Number, const Bytes& Rows) {
        // Number counts from 0, unlike in AddInst. Length is two more than the row data: 72 bytes
        // give 74.
        Store.push_back(Rows);
        Patts.push_back(std::make_unique<DSMPatt>(
            DSMPatt{static_cast<word>(Rows.size() + 2), Store.back().data()}));
        Module.Patt[Number] = Patts.back().get();
    }
};

// Two channels, three instruments in every stored form, two patterns, order list 0 1 0.
void AddContent(MemoryModule& M);

void Fill(MemoryModule& M, byte Tempo, byte BPM) {
    AddContent(M);
    DSMSong& S = M.Module.Song;
    std::strcpy(S.SongName, "round trip");
    S.Version = 1;
    S.GlobalVolume = 64;
    S.NumOrders = 3;
    S.NumSamples = 3;
    S.NumPatterns = 2;
    S.NumChannels = 2;
    S.MasterVolume = 40;
    S.InitTempo = Tempo;
    S.InitBPM = BPM;
    std::memset(S.ChanMap, 0x40, sizeof S.ChanMap);
    S.Orders[1] = 1;
}

void AddContent(MemoryModule& M) {
    M.AddInst(1, 0, {0x00, 0x14, 0x28, 0x3C, 0xC4, 0x80, 0x7F}, "plain unsigned");
    // From 0x64 to 0x9C is a step from 100 to -100. The difference of -200 does not fit in a
    // signed byte, so it survives the delta form only modulo 256, as 56.
    M.AddInst(2, DSMInstSigned | DSMInstDelta | DSMInstLooped, {0x05, 0xFB, 0x64, 0x9C},
              "signed delta");
    M.AddInst(3, DSMInstDelta, {0x80, 0x00, 0x7F, 0x01}, "unsigned delta");
    // 0xC0 brings a note and an instrument; 0xD1 brings those for the second channel plus command
    // 0x0F with value 3. The 0 ends the row, and the 63 zeros added below are 63 empty rows.
    Bytes Row0 = {0xC0, 49, 1, 0xD1, 61, 2, 0x0F, 0x03, 0};
    Row0.resize(Row0.size() + 63, 0);
    M.AddPatt(0, Row0);
    M.AddPatt(1, EmptyRows());
}

// The data of each instrument chunk in the written bytes, turned into the working form.
std::vector<Bytes> WrittenSamples(const Bytes& File) {
    std::vector<Bytes> Out;
    // Chunks start after 12 bytes of file header. Each has a four-byte name and a four-byte length
    // before its data, and no padding follows an odd length such as 64 + 7 = 71.
    std::size_t At = 12;
    while (At + 8 <= File.size()) {
        const std::uint32_t Length = DSMGetLong(&File[At + 4]);
        if (std::memcmp(&File[At], "INST", 4) == 0) {
            // The samples follow a 64-byte instrument record, so Length must be at least 64. The
            // flags stand at offset 13 of that record.
            Bytes Data(File.begin() + At + 8 + 64, File.begin() + At + 8 + Length);
            DSMConvertSample(DSMGetWord(&File[At + 8 + 13]),
                             reinterpret_cast<std::int8_t*>(Data.data()),
                             static_cast<std::uint32_t>(Data.size()));
            Out.push_back(Data);
        }
        At += 8 + Length;
    }
    return Out;
}

class WriterTest : public SilentKitTest {
  protected:
    // The file is removed whether or not the load worked. The caller owns the returned module and
    // ends it with DSMFree.
    DSM* LoadBytes(const Bytes& File) {
        const std::string Path = TempFile("writer.dsm", File);
        DSM* Loaded = DSMLoad(Path.c_str(), 0);
        std::remove(Path.c_str());
        return Loaded;
    }
};

TEST_F(WriterTest, WriteThenLoadGivesTheModuleBack) {
    MemoryModule M;
    Fill(M, 6, 125);
    const Bytes File = DSMWriteBytes(M.Module);
    DSM* Loaded = LoadBytes(File);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(std::memcmp(&Loaded->Song, &M.Module.Song, sizeof(DSMSong)), 0);
    for (int k = 0; k < DSMMaxInsts; k++) {
        const DSMInst* A = M.Module.Inst[k];
        const DSMInst* B = Loaded->Inst[k];
        ASSERT_EQ(A == nullptr, B == nullptr) << k;
        if (!A)
            continue;
        // Address is left out of the comparison, since it depends on where each side keeps its
        // samples.
        EXPECT_EQ(std::memcmp(A->FileName, B->FileName, sizeof A->FileName), 0);
        EXPECT_EQ(std::memcmp(A->SampleName, B->SampleName, sizeof A->SampleName), 0);
        EXPECT_EQ(std::tie(A->Flags, A->Volume, A->Length, A->LoopStart, A->LoopEnd, A->MidCRate,
                           A->Period),
                  std::tie(B->Flags, B->Volume, B->Length, B->LoopStart, B->LoopEnd, B->MidCRate,
                           B->Period));
    }
    for (int k = 0; k < DSMMaxPatts; k++) {
        const DSMPatt* A = M.Module.Patt[k];
        const DSMPatt* B = Loaded->Patt[k];
        ASSERT_EQ(A == nullptr, B == nullptr) << k;
        if (!A)
            continue;
        ASSERT_EQ(A->Length, B->Length);
        EXPECT_EQ(std::memcmp(A->Data, B->Data, A->Length - 2u), 0);
    }
    // The silent device keeps no sample data, so the data is checked in the written bytes.
    const std::vector<Bytes> Samples = WrittenSamples(File);
    // Store begins with the samples of the three instruments because AddContent adds them before
    // the patterns; the comparison below relies on that order.
    ASSERT_EQ(Samples.size(), 3u);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(Samples[k], M.Store[k]) << "instrument " << k + 1;
    DSMFree(Loaded);
}

TEST_F(WriterTest, FixedValuesAndPadding) {
    MemoryModule M;
    Fill(M, 6, 125);
    // Values the file must not take over: version and global volume come back as 1 and 64, and the
    // 99 samples as 3, because the empty second slot still counts.
    M.Module.Song.Version = 0;
    M.Module.Song.GlobalVolume = 0;
    M.Module.Song.NumSamples = 99;
    std::memset(M.Module.Song.SongName, 'x', sizeof M.Module.Song.SongName);
    M.Module.Song.SongName[3] = 0; // bytes after the end of the text are not kept
    M.Insts[0]->Address = nullptr; // no data in main memory: written as silence
    M.Module.Inst[1] = nullptr;    // a gap: written as an empty instrument
    const Bytes File = DSMWriteBytes(M.Module);
    EXPECT_EQ(DSMGetLong(&File[4]), File.size() - 8);
    DSM* Loaded = LoadBytes(File);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->Song.Version, 1);
    EXPECT_EQ(Loaded->Song.GlobalVolume, 64);
    EXPECT_EQ(Loaded->Song.NumSamples, 3);
    EXPECT_EQ(Loaded->Song.NumPatterns, 2);
    EXPECT_EQ(Bytes(Loaded->Song.SongName, Loaded->Song.SongName + 28),
              Concat({Bytes(3, 'x'), Bytes(25, 0)}));
    ASSERT_NE(Loaded->Inst[1], nullptr);
    EXPECT_EQ(Loaded->Inst[1]->Length, 0u);
    EXPECT_EQ(Loaded->Inst[2]->Length, 4u);
    // 12 bytes of file header, 200 of song chunk, 8 of instrument chunk header and offset 28 in
    // the record make byte 248.
    EXPECT_EQ(DSMGetLong(&File[12 + 200 + 8 + 28]), 0u); // Address of the first instrument
    EXPECT_EQ(WrittenSamples(File)[0], Bytes(7, 0));
    DSMFree(Loaded);
}

TEST_F(WriterTest, WriteFileReplacesWholeOrNothing) {
    MemoryModule M;
    Fill(M, 6, 125);
    const auto Dir =
        std::filesystem::temp_directory_path() / ("dsm_writer_" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    const std::string Path = (Dir / "song.dsm").string();
    // The unnamed stream closes at the end of this statement, so the old content is in the file
    // before the writer replaces it.
    std::ofstream(Path) << "old content";
    ASSERT_TRUE(DSMWriteFile(M.Module, Path.c_str()));
    std::ifstream In(Path, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(In), {}), DSMWriteBytes(M.Module));
    // A single entry shows that no helper file stays behind next to the song.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1);
    EXPECT_FALSE(DSMWriteFile(M.Module, (Dir / "missing" / "song.dsm").c_str()));
    std::filesystem::remove_all(Dir);
}

// The written file read by an independent player of the format.
TEST_F(WriterTest, IndependentPlayerAgrees) {
    struct Case {
        byte Tempo;
        byte BPM;
    };
    for (const Case C : {Case{6, 125}, Case{3, 150}, Case{8, 80}}) {
        MemoryModule M;
        Fill(M, C.Tempo, C.BPM);
        // Row 0 of pattern 0 sets the speed to 3; the rest of the song keeps it.
        const Bytes File = DSMWriteBytes(M.Module);
        int Error = 0;
        openmpt_module* Mod = openmpt_module_create_from_memory2(
            File.data(), File.size(), nullptr, nullptr, nullptr, nullptr, &Error, nullptr, nullptr);
        ASSERT_NE(Mod, nullptr);
        EXPECT_EQ(openmpt_module_get_num_orders(Mod), 3);
        EXPECT_EQ(openmpt_module_get_num_channels(Mod), 2);
        EXPECT_EQ(openmpt_module_get_order_pattern(Mod, 0), 0);
        EXPECT_EQ(openmpt_module_get_order_pattern(Mod, 1), 1);
        EXPECT_EQ(openmpt_module_get_order_pattern(Mod, 2), 0);
        EXPECT_EQ(openmpt_module_get_num_samples(Mod), 3);
        // Three patterns of 64 rows at speed 3 (set on the first row), BPM x 2 / 5 ticks a
        // second.
        const double Expected = 3 * 64 * 3 / (C.BPM * 2.0 / 5.0);
        // 576 ticks in all: 11.52 s at 125 BPM, 9.6 s at 150 and 18 s at 80. The starting Tempo
        // has no part in this because the first row overrides it.
        EXPECT_NEAR(openmpt_module_get_duration_seconds(Mod), Expected, 0.05)
            << int(C.Tempo) << " " << int(C.BPM);
        openmpt_module_destroy(Mod);
    }
}

} // namespace
