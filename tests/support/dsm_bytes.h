// Builds module files byte by byte for tests: chunks, records and the RIFF frame around them.
#pragma once

#include "pc/types.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<byte>;

// A whole file's bytes; none when it cannot be read.
Bytes FileBytes(const std::string& Path);

void PutLE(Bytes& Out, std::uint32_t Value, int Size);
Bytes Concat(std::initializer_list<Bytes> Parts);

// A chunk: 4-character code, 32-bit body length, body. Length defaults to the body's size.
Bytes Chunk(const char* Code, const Bytes& Body);
Bytes Chunk(const char* Code, std::uint32_t Length, const Bytes& Body);

// "RIFF", the length of what follows (by default 4 + the chunks), "DSMF", the chunks.
Bytes Riff(const Bytes& Chunks);
Bytes Riff(std::uint32_t Length, const Bytes& Chunks, const char* FormType = "DSMF");

struct SongFields {
    std::uint16_t NumOrders = 1;
    std::uint16_t NumChannels = 4;
    byte MasterVolume = 48;
    byte InitTempo = 6;
    byte InitBPM = 125;
    std::vector<byte> Orders = {0};
};
Bytes SongBody(const SongFields& Song); // 192 bytes

struct InstFields {
    word Flags = 0;
    byte Volume = 64;
    std::uint32_t Length = 0; // the record's Length; the data may differ from it
    std::uint32_t LoopStart = 0;
    std::uint32_t LoopEnd = 0;
    word MidCRate = 8363;
    word Period = 428;
    std::string Name = "";
};
Bytes InstBody(const InstFields& Inst, const Bytes& Data); // 64-byte record, then Data

// A pattern body: the length word (2 + the rows' size, unless given) and the packed rows.
Bytes PattBody(const Bytes& Rows);
Bytes PattBody(word Length, const Bytes& Rows);
Bytes EmptyRows(int Count = 64); // Count rows that hold no event

// Writes Data to a new file in the temporary folder and returns its path.
std::string TempFile(const std::string& Name, const Bytes& Data);
