// A still display is told from its snapshot without a copy: every byte of the frame, the DAC,
// the text screen and the mode counts.
#include "host/portable/display_rgb.h"

#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A case powers the PC on afresh, sets its mode, takes a snapshot and makes one small change
// through memory, a port or the BIOS. DisplayMatches must then say no until DisplaySnapshot has
// filled the same buffer again. The changes touch the first and last bytes of both screens, so a
// comparison that stops short fails.
TEST(DisplayMatches, EveryByteOfWhatTheDisplayShowsCounts) {
    TestHost host;
    struct Case {
        const char* What;
        byte Mode;
        // A plain function pointer will do, as the lambdas capture nothing: they reach the PC
        // through its global state.
        void (*Change)();
    };
    const Case cases[] = {
        {"the frame's first pixel", 0x13, [] { *MK_FP(0xA000, 0) ^= 1; }},
        {"a pixel mid-frame", 0x13, [] { *MK_FP(0xA000, 32001) ^= 0x80; }},
        {"the frame's last pixel", 0x13, [] { *MK_FP(0xA000, 63999) ^= 1; }},
        {"a colour", 0x13,
         [] { outp(0x3C8, 255), outp(0x3C9, 1), outp(0x3C9, 2), outp(0x3C9, 3); }},
        {"the mode", 0x13, [] { BiosSetMode(0x03); }},
        {"a character", 0x03, [] { *MK_FP(0xB800, 0) = 'x'; }},
        {"the last attribute", 0x03, [] { *MK_FP(0xB800, 80 * 25 * 2 - 1) ^= 0x10; }},
    };
    for (const Case& c : cases) {
        PcPowerOn(host);
        BiosSetMode(c.Mode);
        std::vector<std::uint8_t> shown;
        EXPECT_FALSE(DisplayMatches(shown)) << "nothing shown yet";
        DisplaySnapshot(shown);
        EXPECT_TRUE(DisplayMatches(shown)) << c.What;
        c.Change();
        EXPECT_FALSE(DisplayMatches(shown)) << c.What;
        DisplaySnapshot(shown);
        EXPECT_TRUE(DisplayMatches(shown)) << c.What << ", shown again";
    }
}

} // namespace
