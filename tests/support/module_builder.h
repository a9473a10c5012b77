// A tiny builder of modules in memory, for tests: song fields, orders, patterns given as rows
// of events, instruments with synthetic data. A TestModule owns everything it points to.
#pragma once

#include "music/dsm.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One event. A field of -1 is absent; any other value is stored as given, so values that the
// format does not allow can be built too.
struct Ev {
    int Ch = 0;
    int Note = -1;
    int Inst = -1;
    int Vol = -1;
    int Cmd = -1; // the command and Par are stored together
    int Par = 0;
};

using EvRow = std::vector<Ev>;
// Rows of a pattern by number; rows not listed are empty. 64 rows are always written.
using EvRows = std::vector<std::pair<int, EvRow>>;

struct InstSpec {
    word MidCRate = 8363;
    byte Volume = 64;
    std::uint32_t Length = 1024;
    word Flags = DSMInstSigned;
    std::uint32_t LoopStart = 0;
    std::uint32_t LoopEnd = 0;
};

class TestModule {
  public:
    // Song defaults: 4 channels, speed 6, 125 BPM, balances centred, no orders.
    TestModule();
    TestModule(const TestModule&) = delete;
    TestModule& operator=(const TestModule&) = delete;

    DSM* get() { return &Module; }
    DSMSong& Song() { return Module.Song; }

    // Sets the order list and NumOrders to its length.
    void Orders(const std::vector<byte>& List);
    // Adds the next pattern (0, 1, ...) and returns its number.
    int Pattern(const EvRows& Rows);
    // Adds the next pattern from packed bytes, as stored after the length word.
    int RawPattern(const std::vector<byte>& Data);
    // Adds the next instrument (1, 2, ...) with a sawtooth as its data and returns its number.
    int Inst(const InstSpec& Spec = {});

  private:
    DSM Module{};
    std::vector<std::unique_ptr<DSMInst>> Insts;
    std::vector<std::unique_ptr<std::vector<std::int8_t>>> Samples;
    std::vector<std::unique_ptr<DSMPatt>> Patts;
    std::vector<std::unique_ptr<std::vector<byte>>> PattData;
};

// The packed bytes of 64 rows.
std::vector<byte> PackRows(const EvRows& Rows);
