// A plain WAV file (mono, 8-bit PCM) loaded as one instrument.
#include "music/loader.h"
#include "music/voice.h"

#include "common/regular_file.h"

#include <algorithm>
#include <new>

static constexpr std::uint32_t CodeWAVE = 0x45564157;
static constexpr std::uint32_t CodeFmt = 0x20746D66;
static constexpr std::uint32_t CodeData = 0x61746164;
static constexpr std::uint32_t MaxWaveLength = 32767;

// The fixed 44-byte header: RIFF header, a 16-byte "fmt " chunk, then the "data" chunk header.
static DSMInst* ReadWave(std::FILE* Handle, std::uint32_t FileOffset) {
    byte Wave[44];
    if (std::fseek(Handle, static_cast<long>(FileOffset), SEEK_SET) != 0 ||
        std::fread(Wave, 1, sizeof Wave, Handle) != sizeof Wave) {
        DSMStatus = DSMErrRead;
        return nullptr;
    }
    const std::uint32_t PlayRate = DSMGetLong(Wave + 24);
    // The rate must fit MidCRate's 16 bits and leave a period (3,579,364 / rate) that fits
    // too: a file outside 55 to 65,535 Hz (0 included) is no usable sample.
    if (DSMGetLong(Wave) != DSMCodeRIFF || DSMGetLong(Wave + 8) != CodeWAVE ||
        DSMGetLong(Wave + 12) != CodeFmt || DSMGetLong(Wave + 36) != CodeData ||
        DSMGetWord(Wave + 20) != 1 || DSMGetWord(Wave + 22) != 1 || DSMGetWord(Wave + 34) != 8 ||
        PlayRate < 55 || PlayRate > 65535) {
        DSMStatus = DSMErrFormat;
        return nullptr;
    }
    auto* Inst = new (std::nothrow) DSMInst{};
    if (!Inst) {
        DSMStatus = DSMErrNoMemory;
        return nullptr;
    }
    Inst->Volume = 64;
    Inst->MidCRate = static_cast<word>(PlayRate);
    Inst->Period = static_cast<word>(DSMPeriodClock / PlayRate);
    Inst->Length = std::min(DSMGetLong(Wave + 40), MaxWaveLength);
    if (Inst->Length != 0 && !DSMReadSampleData(Inst, Handle)) {
        delete Inst;
        return nullptr;
    }
    return Inst;
}

DSMInst* DSMLoadSample(const char* FileName, std::uint32_t FileOffset) {
    std::FILE* Handle = OpenRegularFile(FileName);
    if (!Handle) {
        DSMStatus = DSMErrOpen;
        return nullptr;
    }
    DSMInst* Inst = ReadWave(Handle, FileOffset);
    std::fclose(Handle);
    return Inst;
}

void DSMFreeSample(DSMInst* Inst) {
    DSMFreeInst(Inst);
}
