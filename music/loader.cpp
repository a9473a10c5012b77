// Loading a whole module: the RIFF header, then the chunks until the header's count is used.
#include "music/loader.h"

#include "common/regular_file.h"

#include <algorithm>
#include <new>
#include <vector>

std::int16_t DSMStatus = 0;

static std::vector<DSM*> Loaded; // modules loaded and not freed yet

static DSM* Keep(DSM* Module) {
    Loaded.push_back(Module);
    return Module;
}

static bool Fail(std::int16_t Status) {
    DSMStatus = Status;
    return false;
}

static bool Skip(std::FILE* Handle, std::uint32_t Length) {
    return std::fseek(Handle, static_cast<long>(Length), SEEK_CUR) == 0 || Fail(DSMErrRead);
}

// Reads the chunks into Module. The record holds no more than 100 instruments, 128 patterns
// and 192 bytes of song; any chunk beyond those, and the tail of a longer song chunk, is
// skipped so that the rest of the file still loads.
static bool ReadChunks(DSM* Module, std::FILE* Handle, std::uint32_t FileOffset) {
    if (std::fseek(Handle, static_cast<long>(FileOffset), SEEK_SET) != 0)
        return Fail(DSMErrRead);
    byte Header[12];
    if (std::fread(Header, 1, sizeof Header, Handle) != sizeof Header)
        return Fail(DSMErrRead);
    if (DSMGetLong(Header) != DSMCodeRIFF || DSMGetLong(Header + 8) != DSMCodeDSMF)
        return Fail(DSMErrFormat);

    // The walk ends only when the count comes out at exactly zero after a chunk; a count that
    // does not fit the chunks runs on until a read fails. Every pass reads a chunk header, so
    // the walk always ends at the end of the file at the latest.
    std::uint32_t BytesLeft = DSMGetLong(Header + 4) - 4;
    int NumInst = 0;
    int NumPatt = 0;
    while (BytesLeft != 0) {
        byte Block[8];
        if (std::fread(Block, 1, sizeof Block, Handle) != sizeof Block)
            return Fail(DSMErrRead);
        const std::uint32_t ID = DSMGetLong(Block);
        const std::uint32_t Length = DSMGetLong(Block + 4);
        BytesLeft -= Length + 8;
        if (ID == DSMCodeSONG) {
            const std::uint32_t Taken = std::min<std::uint32_t>(Length, sizeof(DSMSong));
            if (std::fread(&Module->Song, 1, Taken, Handle) != Taken)
                return Fail(DSMErrRead);
            if (!Skip(Handle, Length - Taken))
                return false;
        } else if (ID == DSMCodeINST && NumInst < DSMMaxInsts) {
            DSMInst* Inst = DSMLoadInst(Handle);
            if (!Inst)
                return false;
            Module->Inst[NumInst++] = Inst;
        } else if (ID == DSMCodePATT && NumPatt < DSMMaxPatts) {
            DSMPatt* Patt = DSMLoadPatt(Handle);
            if (!Patt)
                return false;
            Module->Patt[NumPatt++] = Patt;
        } else if (!Skip(Handle, Length)) {
            return false;
        }
    }
    return true;
}

DSM* DSMLoadFrom(std::FILE* Handle, std::uint32_t FileOffset) {
    DSM* Module = new (std::nothrow) DSM{};
    if (!Module) {
        DSMStatus = DSMErrNoMemory;
        return nullptr;
    }
    if (!ReadChunks(Module, Handle, FileOffset)) {
        DSMFree(Module);
        return nullptr;
    }
    return Keep(Module);
}

DSM* DSMLoad(const char* FileName, std::uint32_t FileOffset) {
    DSM* Module = new (std::nothrow) DSM{};
    if (!Module) {
        DSMStatus = DSMErrNoMemory;
        return nullptr;
    }
    std::FILE* Handle = OpenRegularFile(FileName);
    if (!Handle) {
        delete Module;
        DSMStatus = DSMErrOpen;
        return nullptr;
    }
    const bool Read = ReadChunks(Module, Handle, FileOffset);
    std::fclose(Handle);
    if (!Read) {
        DSMFree(Module);
        return nullptr;
    }
    return Keep(Module);
}

void DSMFree(DSM* Module) {
    if (!Module)
        return;
    std::erase(Loaded, Module);
    for (DSMInst* Inst : Module->Inst)
        DSMFreeInst(Inst);
    for (DSMPatt* Patt : Module->Patt)
        DSMFreePatt(Patt);
    delete Module;
}

void DSMFreeLoaded() {
    while (!Loaded.empty())
        DSMFree(Loaded.back());
}
