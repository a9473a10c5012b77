/*
 * Fills the device record from a configuration file if the options name one, and otherwise from
 * their card number and rate with a fixed port, IRQ and DRQ; clearing the record first keeps the
 * caller's old values out of it.
 */
#include "tools/dsmplay/card_options.h"

#include "common/regular_file.h"
#include "common/shown_name.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool CardFromOptions(const Options& o, DSMCard& card, std::string& error) {
    card = DSMCard{};
    if (!o.Config.empty()) {
        const std::string shown = ShownName(o.Config);
        std::FILE* f = OpenRegularFile(o.Config.c_str());
        if (f == nullptr) {
            error = shown + ": cannot open: " +
                    (errno == ENODEV ? "not a regular file" : std::strerror(errno));
            return false;
        }
        // Read as the demo reads it: the first 8 bytes of a longer file, and a card above 5
        // taken as the silent device.
        struct stat st {};
        // The size is taken from the open file before anything is read, so a file of 7 bytes gets
        // the size message and one of 8 goes on to the read.
        const bool sized = fstat(fileno(f), &st) == 0 && st.st_size >= 8;
        const bool read = sized && ReadSoundCfgFrom(f, &card) == 0;
        std::fclose(f);
        if (!sized) {
            error = shown + ": not a SOUND.CFG (that holds at least 8 bytes; this file has " +
                    std::to_string(st.st_size) + ")";
            return false;
        }
        if (!read) {
            error = shown + ": cannot read the sound configuration";
            return false;
        }
        // An ID of 6 becomes 0 here, while 5 stays.
        if (card.CardID > 5)
            card.CardID = 0;
        return true;
    }
    card.CardID = static_cast<byte>(o.Card);
    card.IOAddr = 0x220;
    card.IRQNum = 7;
    card.DRQNum = 1;
    card.MixRate = static_cast<word>(o.Rate);
    return true;
}
