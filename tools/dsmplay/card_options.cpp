#include "tools/dsmplay/card_options.h"

#include "common/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool CardFromOptions(const Options& o, DSMCard& Card, std::string& Error) {
    Card = DSMCard{};
    if (!o.Config.empty()) {
        std::FILE* f = OpenRegularFile(o.Config.c_str());
        if (f == nullptr) {
            Error = o.Config + ": cannot open: " +
                    (errno == ENODEV ? "not a regular file" : std::strerror(errno));
            return false;
        }
        struct stat st {};
        const bool sized = fstat(fileno(f), &st) == 0 && st.st_size == 8;
        const bool read = sized && ReadSoundCfgFrom(f, &Card) == 0;
        std::fclose(f);
        if (!sized) {
            Error = o.Config + ": not a SOUND.CFG (that is exactly 8 bytes; this file has " +
                    std::to_string(st.st_size) + ")";
            return false;
        }
        if (!read) {
            Error = o.Config + ": cannot read the sound configuration";
            return false;
        }
        if (Card.CardID > 5) {
            Error = o.Config + ": not a SOUND.CFG (card " + std::to_string(Card.CardID) +
                    " is none of 0 to 5)";
            return false;
        }
        return true;
    }
    Card.CardID = static_cast<byte>(o.Card);
    Card.IOAddr = 0x220;
    Card.IRQNum = 7;
    Card.DRQNum = 1;
    Card.MixRate = static_cast<word>(o.Rate);
    return true;
}
