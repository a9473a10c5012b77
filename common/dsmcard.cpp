/*
 * Moves the sound record between memory and disk as raw bytes, taking the struct's packed layout
 * as the file format.
 */
#include "common/dsmcard.h"

#include "common/regular_file.h"
#include "common/replace_file.h"

#include <cstdio>
#include <cstring>

std::int16_t ReadSoundCfg(const char* fileName, DSMCard* card) {
    std::FILE* f = OpenRegularFile(fileName);
    if (f == nullptr) {
        return 1;
    }
    const std::int16_t status = ReadSoundCfgFrom(f, card);
    std::fclose(f);
    return status;
}

std::int16_t ReadSoundCfgFrom(std::FILE* f, DSMCard* card) {
    byte bytes[sizeof(DSMCard)];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, f);
    // Only the bytes that arrived are copied: a 5-byte file changes the first five of card and
    // returns 1.
    std::memcpy(static_cast<void*>(card), bytes, got);
    return got == sizeof bytes ? 0 : 1;
}

bool WriteSoundCfg(const char* fileName, const DSMCard& card) {
    byte bytes[sizeof(DSMCard)];
    std::memcpy(bytes, &card, sizeof bytes);
    return ReplaceFile(fileName, bytes, sizeof bytes);
}
