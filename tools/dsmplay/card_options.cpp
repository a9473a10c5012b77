/*
 * Fills the device record from a configuration file of exactly 8 bytes or, without one, from the
 * card and rate options with fixed port, IRQ and DMA values. A named file takes precedence: Card
 * and Rate are then not looked at. On failure the record may already be zeroed or filled, so
 * callers must go by the result.
 */
#include "tools/dsmplay/card_options.h"

#include "common/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool CardFromOptions(const Options& o, DSMCard& card, std::string& error) {
    card = DSMCard{};
    if (!o.Config.empty()) {
        std::FILE* f = OpenRegularFile(o.Config.c_str());
        if (f == nullptr) {
            error = o.Config + ": cannot open: " +
                    (errno == ENODEV ? "not a regular file" : std::strerror(errno));
            return false;
        }
        struct stat st {};
        const bool sized = fstat(fileno(f), &st) == 0 && st.st_size == 8;
        const bool read = sized && ReadSoundCfgFrom(f, &card) == 0;
        // Both results are kept until here, so one close serves every outcome below.
        std::fclose(f);
        if (!sized) {
            error = o.Config + ": not a SOUND.CFG (that is exactly 8 bytes; this file has " +
                    std::to_string(st.st_size) + ")";
            return false;
        }
        if (!read) {
            error = o.Config + ": cannot read the sound configuration";
            return false;
        }
        if (card.CardID > 5) {
            error = o.Config + ": not a SOUND.CFG (card " + std::to_string(card.CardID) +
                    " is none of 0 to 5)";
            return false;
        }
        return true;
    }
    card.CardID = static_cast<byte>(o.Card);
    card.IOAddr = 0x220;
    card.IRQNum = 7;
    card.DRQNum = 1;
    card.MixRate = static_cast<word>(o.Rate);
    return true;
}
