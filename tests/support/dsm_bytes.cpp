/*
 * Puts numbers and four-character codes together into the bodies of records, wraps a body with
 * Chunk and frames the chunks with Riff, all as plain byte vectors. TempFile writes such a vector
 * to disk, and FileBytes reads a file back for comparison. Lengths and counts given by the caller
 * are written as they are and not checked against the data, so a test can make a file that
 * contradicts itself.
 */
#include "tests/support/dsm_bytes.h"

#include <fstream>
#include <iterator>

Bytes FileBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// Lowest byte first: 0x0220 in 2 bytes gives 20 02. Size may be at most 4, as a shift by 32 or
// more is undefined for Value.
void PutLE(Bytes& Out, std::uint32_t Value, int Size) {
    for (int i = 0; i < Size; i++)
        Out.push_back(static_cast<byte>(Value >> (8 * i)));
}

Bytes Concat(std::initializer_list<Bytes> Parts) {
    Bytes Out;
    for (const Bytes& Part : Parts)
        Out.insert(Out.end(), Part.begin(), Part.end());
    return Out;
}

static void PutCode(Bytes& Out, const char* Code) {
    for (int i = 0; i < 4; i++)
        Out.push_back(static_cast<byte>(Code[i]));
}

Bytes Chunk(const char* Code, const Bytes& Body) {
    return Chunk(Code, static_cast<std::uint32_t>(Body.size()), Body);
}

Bytes Chunk(const char* Code, std::uint32_t Length, const Bytes& Body) {
    Bytes Out;
    PutCode(Out, Code);
    PutLE(Out, Length, 4);
    Out.insert(Out.end(), Body.begin(), Body.end());
    return Out;
}

Bytes Riff(const Bytes& Chunks) {
    // The 4 is for the form type, which the length includes: one chunk with a 192-byte body is 200
    // bytes and gives 204.
    return Riff(static_cast<std::uint32_t>(4 + Chunks.size()), Chunks);
}

Bytes Riff(std::uint32_t Length, const Bytes& Chunks, const char* FormType) {
    Bytes Out;
    PutCode(Out, "RIFF");
    PutLE(Out, Length, 4);
    PutCode(Out, FormType);
    Out.insert(Out.end(), Chunks.begin(), Chunks.end());
    return Out;
}

Bytes SongBody(const SongFields& Song) {
    Bytes Out(28, 0);
    std::memcpy(Out.data(), "test song", 9);
    PutLE(Out, 1, 2); // Version
    PutLE(Out, 0, 2); // Flags
    PutLE(Out, 0, 4); // Pad
    PutLE(Out, Song.NumOrders, 2);
    PutLE(Out, 0, 2); // NumSamples
    PutLE(Out, 0, 2); // NumPatterns
    PutLE(Out, Song.NumChannels, 2);
    Out.push_back(64); // GlobalVolume
    Out.push_back(Song.MasterVolume);
    Out.push_back(Song.InitTempo);
    Out.push_back(Song.InitBPM);
    for (int i = 0; i < 16; i++)
        Out.push_back(0x40);
    Bytes Orders = Song.Orders;
    // Pads or cuts the list to 128 entries, which keeps the record at 64 + 128 = 192 bytes while
    // NumOrders stays as given.
    Orders.resize(128, 0);
    Out.insert(Out.end(), Orders.begin(), Orders.end());
    return Out;
}

Bytes InstBody(const InstFields& Inst, const Bytes& Data) {
    Bytes Out(13, 0);
    std::memcpy(Out.data(), "SAMPLE.RAW", 10);
    PutLE(Out, Inst.Flags, 2);
    Out.push_back(Inst.Volume);
    PutLE(Out, Inst.Length, 4);
    PutLE(Out, Inst.LoopStart, 4);
    PutLE(Out, Inst.LoopEnd, 4);
    PutLE(Out, 0xDEADBEEF, 4); // Address: any value in the file
    PutLE(Out, Inst.MidCRate, 2);
    PutLE(Out, Inst.Period, 2);
    Bytes Name(28, 0);
    // A longer name is cut at 28 bytes and then has no zero after it.
    std::memcpy(Name.data(), Inst.Name.data(), std::min<std::size_t>(Inst.Name.size(), 28));
    Out.insert(Out.end(), Name.begin(), Name.end());
    Out.insert(Out.end(), Data.begin(), Data.end());
    return Out;
}

Bytes PattBody(const Bytes& Rows) {
    return PattBody(static_cast<word>(2 + Rows.size()), Rows);
}

Bytes PattBody(word Length, const Bytes& Rows) {
    Bytes Out;
    PutLE(Out, Length, 2);
    Out.insert(Out.end(), Rows.begin(), Rows.end());
    return Out;
}

Bytes EmptyRows(int Count) {
    return Bytes(static_cast<std::size_t>(Count), 0);
}

std::string TempFile(const std::string& Name, const Bytes& Data) {
    // The process number keeps test programs that run side by side apart; within one program the
    // same Name overwrites the earlier file.
    const auto Path =
        std::filesystem::temp_directory_path() / ("dsm_" + std::to_string(getpid()) + "_" + Name);
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data.data()),
              static_cast<std::streamsize>(Data.size()));
    return Path.string();
}
