/*
 * Builds a module in memory for tests, without going through a file. Pattern packs its rows and
 * hands them to RawPattern, which, like Inst, keeps the data in the TestModule and puts a plain
 * pointer to it into Module. The object must therefore live as long as its Module is used. Pattern
 * numbers count from 0 and instrument numbers from 1; a full table gives -1.
 */
#include "tests/support/module_builder.h"

#include <algorithm>
#include <cstring>

TestModule::TestModule() {
    Module.Song.NumChannels = 4;
    Module.Song.MasterVolume = 32;
    Module.Song.InitTempo = 6;
    Module.Song.InitBPM = 125;
    std::memset(Module.Song.ChanMap, 0x40, sizeof Module.Song.ChanMap);
}

void TestModule::Orders(const std::vector<byte>& List) {
    // Cleared first so that a shorter list leaves nothing of an earlier one behind.
    std::memset(Module.Song.Orders, 0, sizeof Module.Song.Orders);
    std::memcpy(Module.Song.Orders, List.data(), std::min<std::size_t>(List.size(), 128));
    Module.Song.NumOrders = static_cast<word>(List.size());
}

// An event is a flag byte, with the channel in its low four bits, followed by the fields that are
// set; a zero byte ends the row. Channel 2 with note 48 and instrument 1 gives C2 30 01. An event
// on channel 0 needs at least one field, since its flag would otherwise be the zero that ends the
// row.
std::vector<byte> PackRows(const EvRows& Rows) {
    std::vector<byte> Out;
    for (int Row = 0; Row < 64; ++Row) {
        for (const auto& [Number, Events] : Rows) {
            if (Number != Row)
                continue;
            for (const Ev& e : Events) {
                byte Flag = static_cast<byte>(e.Ch & 0x0F);
                if (e.Note >= 0)
                    Flag |= 0x80;
                if (e.Inst >= 0)
                    Flag |= 0x40;
                if (e.Vol >= 0)
                    Flag |= 0x20;
                if (e.Cmd >= 0)
                    Flag |= 0x10;
                Out.push_back(Flag);
                for (int Item : {e.Note, e.Inst, e.Vol})
                    if (Item >= 0)
                        Out.push_back(static_cast<byte>(Item));
                if (e.Cmd >= 0) {
                    Out.push_back(static_cast<byte>(e.Cmd));
                    Out.push_back(static_cast<byte>(e.Par));
                }
            }
        }
        Out.push_back(0);
    }
    return Out;
}

int TestModule::Pattern(const EvRows& Rows) {
    return RawPattern(PackRows(Rows));
}

int TestModule::RawPattern(const std::vector<byte>& Data) {
    const int Number = static_cast<int>(Patts.size());
    if (Number >= DSMMaxPatts)
        return -1;
    PattData.push_back(std::make_unique<std::vector<byte>>(Data));
    auto Patt = std::make_unique<DSMPatt>();
    // The length counts its own two bytes as well as the rows.
    Patt->Length = static_cast<word>(Data.size() + 2);
    // Each vector sits in its own heap block, so this address holds when PattData grows.
    Patt->Data = PattData.back()->data();
    Module.Patt[Number] = Patt.get();
    Patts.push_back(std::move(Patt));
    return Number;
}

int TestModule::Inst(const InstSpec& Spec) {
    const int Number = static_cast<int>(Insts.size()) + 1;
    if (Number > DSMMaxInsts)
        return -1;
    auto Inst = std::make_unique<DSMInst>();
    Inst->Flags = Spec.Flags;
    Inst->Volume = Spec.Volume;
    Inst->Length = Spec.Length;
    Inst->LoopStart = Spec.LoopStart;
    Inst->LoopEnd = Spec.LoopEnd;
    Inst->MidCRate = Spec.MidCRate;
    Inst->Period = 428;
    if (Spec.Length > 0) {
        auto Data = std::make_unique<std::vector<std::int8_t>>(Spec.Length);
        // A sawtooth in steps of 4: -128, -124 and so on up to 124 at i = 63, then -128 again.
        for (std::uint32_t i = 0; i < Spec.Length; ++i)
            (*Data)[i] = static_cast<std::int8_t>(static_cast<int>(i * 4 % 256) - 128);
        Inst->Address = Data->data();
        Samples.push_back(std::move(Data));
    }
    Module.Inst[Number - 1] = Inst.get();
    Insts.push_back(std::move(Inst));
    return Number;
}
