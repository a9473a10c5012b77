// Loading one instrument or one pattern chunk body, and releasing them.
#include "music/kit.h"
#include "music/loader.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The largest sample the loader takes: one read of a 16-bit count, 0xFFFF meaning failure.

bool DSMReadSampleData(DSMInst* Inst, std::FILE* Handle) {
    const std::uint32_t Length = Inst->Length;
    if (Length > DSMMaxSampleLength) {
        DSMStatus = DSMErrRead;
        return false;
    }
    auto* Data = static_cast<std::int8_t*>(std::malloc(Length));
    if (!Data) {
        DSMStatus = DSMErrNoMemory;
        return false;
    }
    Inst->Address = Data;
    if (std::fread(Data, 1, Length, Handle) != Length) {
        DSMStatus = DSMErrRead;
    } else if (DSMAllocSampleData(Inst) != 0) {
        DSMStatus = DSMErrDevice;
    } else {
        if (DSMTypeOfRAM() == 2) {
            // The device holds its own copy, or needs none. A device that keeps no copy
            // leaves Address as it was; it must not point at released memory.
            std::free(Data);
            if (Inst->Address == Data)
                Inst->Address = nullptr;
        } else {
            // The module owns its data in main memory whatever device runs when it is freed.
            Inst->OwnsData = true;
        }
        return true;
    }
    std::free(Data);
    Inst->Address = nullptr;
    return false;
}

DSMInst* DSMLoadInst(std::FILE* Handle) {
    auto* Inst = new (std::nothrow) DSMInst{};
    if (!Inst) {
        DSMStatus = DSMErrNoMemory;
        return nullptr;
    }
    byte Rec[DSMInstFileSize];
    if (std::fread(Rec, 1, sizeof Rec, Handle) != sizeof Rec) {
        DSMStatus = DSMErrRead;
        delete Inst;
        return nullptr;
    }
    std::memcpy(Inst->FileName, Rec, sizeof Inst->FileName);
    Inst->Flags = DSMGetWord(Rec + 13);
    Inst->Volume = Rec[15];
    Inst->Length = DSMGetLong(Rec + 16);
    Inst->LoopStart = DSMGetLong(Rec + 20);
    Inst->LoopEnd = DSMGetLong(Rec + 24);
    Inst->MidCRate = DSMGetWord(Rec + 32);
    Inst->Period = DSMGetWord(Rec + 34);
    std::memcpy(Inst->SampleName, Rec + 36, sizeof Inst->SampleName);
    if (Inst->Length == 0)
        return Inst; // no data: the device never sees it
    if (!DSMReadSampleData(Inst, Handle)) {
        delete Inst;
        return nullptr;
    }
    return Inst;
}

void DSMFreeInst(DSMInst* Inst) {
    if (!Inst)
        return;
    if (Inst->Length != 0) {
        DSMFreeSampleData(Inst);
        if (Inst->OwnsData)
            std::free(Inst->Address);
    }
    delete Inst;
}

// The record and its packed rows live in one block: the rows right behind the record.
DSMPatt* DSMLoadPatt(std::FILE* Handle) {
    byte LengthBytes[2];
    if (std::fread(LengthBytes, 1, 2, Handle) != 2) {
        DSMStatus = DSMErrRead;
        return nullptr;
    }
    const word Length = DSMGetWord(LengthBytes);
    if (Length == 0) {
        DSMStatus = DSMErrNoMemory; // an empty allocation counts as a failed one
        return nullptr;
    }
    if (Length == 1) {
        DSMStatus = DSMErrRead; // the record cannot even hold its own length
        return nullptr;
    }
    const std::size_t Rows = Length - 2u;
    void* Block = std::malloc(sizeof(DSMPatt) + Rows);
    if (!Block) {
        DSMStatus = DSMErrNoMemory;
        return nullptr;
    }
    byte* Data = Rows ? static_cast<byte*>(Block) + sizeof(DSMPatt) : nullptr;
    auto* Patt = new (Block) DSMPatt{Length, Data};
    if (Rows && std::fread(Data, 1, Rows, Handle) != Rows) {
        DSMStatus = DSMErrRead;
        std::free(Block);
        return nullptr;
    }
    return Patt;
}

void DSMFreePatt(DSMPatt* Patt) {
    std::free(Patt);
}
