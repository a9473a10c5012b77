// Writing a module in memory form into the file format that the loader reads.
#include "music/writer.h"

#include "common/replace_file.h"
#include "music/loader.h"

#include <cstring>
#include <iterator>

static void PutWord(std::vector<byte>& Out, word Value) {
    Out.push_back(static_cast<byte>(Value));
    Out.push_back(static_cast<byte>(Value >> 8));
}

static void PutLong(std::vector<byte>& Out, std::uint32_t Value) {
    PutWord(Out, static_cast<word>(Value));
    PutWord(Out, static_cast<word>(Value >> 16));
}

// A text field as given up to its terminating zero, zero bytes after it.
static void PutText(std::vector<byte>& Out, const char* Text, std::size_t Size) {
    std::size_t Used = 0;
    while (Used < Size && Text[Used] != 0)
        Used++;
    Out.insert(Out.end(), Text, Text + Used);
    Out.insert(Out.end(), Size - Used, 0);
}

static void PutChunkHeader(std::vector<byte>& Out, std::uint32_t ID, std::uint32_t Length) {
    PutLong(Out, ID);
    PutLong(Out, Length);
}

static int Count(const auto& Entries) {
    int Last = 0;
    for (int i = 0; i < static_cast<int>(std::size(Entries)); i++)
        if (Entries[i])
            Last = i + 1;
    return Last;
}

static void PutSong(std::vector<byte>& Out, const DSMSong& Song, int NumInst, int NumPatt) {
    PutChunkHeader(Out, DSMCodeSONG, sizeof(DSMSong));
    PutText(Out, Song.SongName, sizeof Song.SongName);
    PutWord(Out, Song.Version ? Song.Version : 1);
    PutWord(Out, Song.Flags);
    PutLong(Out, Song.Pad);
    PutWord(Out, Song.NumOrders);
    PutWord(Out, static_cast<word>(NumInst));
    PutWord(Out, static_cast<word>(NumPatt));
    PutWord(Out, Song.NumChannels);
    Out.push_back(Song.GlobalVolume ? Song.GlobalVolume : 64);
    Out.push_back(Song.MasterVolume);
    Out.push_back(Song.InitTempo);
    Out.push_back(Song.InitBPM);
    Out.insert(Out.end(), Song.ChanMap, Song.ChanMap + sizeof Song.ChanMap);
    Out.insert(Out.end(), Song.Orders, Song.Orders + sizeof Song.Orders);
}

// A missing instrument before the last one is written as an empty one, so that the numbers
// of the instruments after it stay as they are. An instrument whose data is not in main
// memory (Address null) is written with silence of its Length.
static void PutInst(std::vector<byte>& Out, const DSMInst* Inst) {
    const DSMInst Empty{};
    const DSMInst& I = Inst ? *Inst : Empty;
    PutChunkHeader(Out, DSMCodeINST, DSMInstFileSize + I.Length);
    PutText(Out, I.FileName, sizeof I.FileName);
    PutWord(Out, I.Flags);
    Out.push_back(I.Volume);
    PutLong(Out, I.Length);
    PutLong(Out, I.LoopStart);
    PutLong(Out, I.LoopEnd);
    PutLong(Out, 0); // Address
    PutWord(Out, I.MidCRate);
    PutWord(Out, I.Period);
    PutText(Out, I.SampleName, sizeof I.SampleName);
    const std::size_t Start = Out.size();
    if (I.Address) {
        Out.insert(Out.end(), reinterpret_cast<const byte*>(I.Address),
                   reinterpret_cast<const byte*>(I.Address) + I.Length);
    } else {
        Out.insert(Out.end(), I.Length, 0);
    }
    std::int8_t* Data = reinterpret_cast<std::int8_t*>(Out.data() + Start);
    DSMEncodeSample(I.Flags, Data, I.Length);
}

// A missing pattern, or one without the rows its length names, is written as 64 empty rows.
static void PutPatt(std::vector<byte>& Out, const DSMPatt* Patt) {
    static constexpr word EmptyLength = 2 + 64;
    if (!Patt || Patt->Length < 2 || (Patt->Length > 2 && !Patt->Data)) {
        PutChunkHeader(Out, DSMCodePATT, EmptyLength);
        PutWord(Out, EmptyLength);
        Out.insert(Out.end(), EmptyLength - 2u, 0);
        return;
    }
    PutChunkHeader(Out, DSMCodePATT, Patt->Length);
    PutWord(Out, Patt->Length);
    if (Patt->Length > 2)
        Out.insert(Out.end(), Patt->Data, Patt->Data + (Patt->Length - 2));
}

std::vector<byte> DSMWriteBytes(const DSM& Module) {
    const int NumInst = Count(Module.Inst);
    const int NumPatt = Count(Module.Patt);
    std::vector<byte> Out;
    PutChunkHeader(Out, DSMCodeRIFF, 0); // the length is filled in at the end
    PutLong(Out, DSMCodeDSMF);
    PutSong(Out, Module.Song, NumInst, NumPatt);
    for (int i = 0; i < NumInst; i++)
        PutInst(Out, Module.Inst[i]);
    for (int i = 0; i < NumPatt; i++)
        PutPatt(Out, Module.Patt[i]);
    const auto Length = static_cast<std::uint32_t>(Out.size() - 8);
    for (int i = 0; i < 4; i++)
        Out[4 + i] = static_cast<byte>(Length >> (8 * i));
    return Out;
}

bool DSMWriteFile(const DSM& Module, const char* FileName) {
    const std::vector<byte> Bytes = DSMWriteBytes(Module);
    return ReplaceFile(FileName, Bytes.data(), Bytes.size());
}
