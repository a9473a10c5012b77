// Memory, the VGA (modes, DAC, retrace), the keyboard read, the CMOS clock and the DOS clock.
#include "pc/font.h"
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test gets a new TestHost and its own power-on, so Modes already holds the 3 from power-on
// when a test body starts.
struct PcDevices : testing::Test {
    TestHost Host;
    void SetUp() override { PcPowerOn(Host); }
};

TEST_F(PcDevices, PowerOnLeavesTextModeFontAndZeroedMemory) {
    EXPECT_EQ(BiosVideoMode(), 3);
    EXPECT_EQ(Host.Modes, std::vector<byte>{3});
    EXPECT_EQ(std::memcmp(MK_FP(0xF000, 0xFA6E), BiosFont, sizeof BiosFont), 0);
    // Text memory alternates character and attribute: a blank is 0x20 at even offsets and 0x07 at
    // odd ones. 3999 is the last byte of 80 x 25 x 2.
    EXPECT_EQ(MK_FP(0xB800, 0)[0], 0x20);
    EXPECT_EQ(MK_FP(0xB800, 0)[3999], 0x07);
    EXPECT_EQ(*MK_FP(0x7000, 0x1234), 0);
    EXPECT_EQ(BiosTickCount(), 0u);
}

// A second power-on forgets what the first run left: memory written anywhere reads 0 again,
// the font is back, and ports registered before read as nobody's.
TEST_F(PcDevices, PowerOnAgainClearsMemoryAndPorts) {
    // 0x9FFF:0x0010 is linear 0x9FFF0 + 0x10 = 0xA0000, so that case lands on the first byte of
    // graphics memory.
    for (const int seg : {0x0000, 0x7000, 0x9FFF, 0xF000})
        *MK_FP(static_cast<word>(seg), 0x0010) = 0x5A;
    std::memset(MK_FP(0xF000, 0xFA6E), 0xEE, sizeof BiosFont);
    PcRegisterPort(
        0x2A0, [](word) -> byte { return 0x12; }, nullptr);
    EXPECT_EQ(inp(0x2A0), 0x12);
    PcPowerOn(Host);
    for (const int seg : {0x0000, 0x7000, 0x9FFF})
        EXPECT_EQ(*MK_FP(static_cast<word>(seg), 0x0010), 0) << seg;
    EXPECT_EQ(std::memcmp(MK_FP(0xF000, 0xFA6E), BiosFont, sizeof BiosFont), 0);
    EXPECT_EQ(inp(0x2A0), 0xFF);
}

TEST_F(PcDevices, SegmentOffsetAddressesWrapAtOneMegabyte) {
    EXPECT_EQ(MK_FP(0xA000, 0x10), MK_FP(0xA001, 0));
    EXPECT_EQ(MK_FP(0xFFFF, 0x10), MK_FP(0, 0));
    byte* top = MK_FP(0xFFFF, 0); // a whole segment is addressable from any pointer
    // Indexing a plain pointer does not wrap: this byte is at 0xFFFF0 + 0xFFFF = 0x10FFEF, so the
    // memory behind MK_FP has to reach past one megabyte.
    top[0xFFFF] = 1;
    EXPECT_EQ(top[0xFFFF], 1);
}

TEST_F(PcDevices, ModeSetClearsThatModesMemoryOnly) {
    std::memset(MK_FP(0xA000, 0), 5, 64000);
    std::memset(MK_FP(0xB800, 0), 6, 4000);
    BiosSetMode(0x13);
    EXPECT_EQ(BiosVideoMode(), 0x13);
    EXPECT_EQ(MK_FP(0xA000, 0)[0], 0);
    EXPECT_EQ(MK_FP(0xA000, 0)[63999], 0);
    // The 6 written before the switch survives, because mode 0x13 clears only the memory at
    // 0xA000.
    EXPECT_EQ(MK_FP(0xB800, 0)[10], 6);
    BiosSetMode(0x03);
    EXPECT_EQ(MK_FP(0xB800, 0)[3998], 0x20);
    EXPECT_EQ(MK_FP(0xB800, 0)[3999], 0x07);
    BiosSetMode(0x12); // not a mode of ours: nothing changes
    EXPECT_EQ(BiosVideoMode(), 3);
    EXPECT_EQ(Host.Modes, (std::vector<byte>{3, 0x13, 3}));
}

TEST_F(PcDevices, DacIndexAdvancesEveryThirdWriteAndKeepsSixBits) {
    outp(0x3C8, 254);
    // Nine writes fill entries 254, 255 and 0. The middle three lose their top two bits: 0x44
    // becomes 0x04, 0x85 becomes 0x05 and 0xFF becomes 0x3F.
    for (int v : {1, 2, 3, 0x44, 0x85, 0xFF, 7, 8, 9})
        outp(0x3C9, static_cast<byte>(v));
    const byte* dac = PcDac();
    const byte want[] = {1, 2, 3, 0x04, 0x05, 0x3F};
    EXPECT_EQ(std::memcmp(dac + 254 * 3, want, 6), 0);
    EXPECT_EQ(dac[0], 7); // the index wrapped to 0
    EXPECT_EQ(dac[2], 9);
    // Reading has its own index port but advances the same way: three reads use up entry 255 and
    // the fourth gives the first component of entry 0.
    outp(0x3C7, 255);
    EXPECT_EQ(inp(0x3C9), 0x04);
    EXPECT_EQ(inp(0x3C9), 0x05);
    EXPECT_EQ(inp(0x3C9), 0x3F);
    EXPECT_EQ(inp(0x3C9), 7);
}

// First whole tick at or after k/70 s. Adding 69 rounds up, and multiplying before dividing keeps
// error from building up: k = 0 gives 0 and k = 70 gives exactly PitHz.
Ticks FrameStart(std::uint64_t k) {
    return (k * PitHz + 69) / 70;
}

// Bit 3 of 0x3DA is set during a retrace. The first loop leaves a retrace already under way;
// without it a call made inside one would return at once. Both loops rely on the port reads to
// move the PC's clock on.
void WaitVR() {
    while (inp(0x3DA) & 8) {
    }
    while (!(inp(0x3DA) & 8)) {
    }
}

TEST_F(PcDevices, RetraceWaitEndsAtTheStartOfTheNextRetrace) {
    struct Case {
        Ticks From;
        Ticks End;
    };
    const Case cases[] = {
        {0, FrameStart(1)},                    // in the power-on retrace
        {FrameStart(3) + 5000, FrameStart(4)}, // mid-frame
        {FrameStart(7) + 10, FrameStart(8)},   // inside a retrace: the next one
    };
    for (const Case& c : cases) {
        PcPowerOn(Host);
        PcIdleUntil(c.From);
        WaitVR();
        EXPECT_EQ(PcNow(), c.End) << c.From;
    }
    int before = Host.Retraces;
    for (int i = 0; i < 70; ++i)
        WaitVR();
    EXPECT_EQ(Host.Retraces - before, 70);
    // The last case ended at the start of frame 8, so 70 more waits end at frame 78, with no drift
    // allowed.
    EXPECT_EQ(PcNow(), FrameStart(78));
}

TEST_F(PcDevices, ReadKeyWaitsForAQueuedKey) {
    Host.Keys = {0x1E61, 0x4800};
    EXPECT_EQ(BiosReadKey(), 0x1E61);
    EXPECT_EQ(BiosReadKey(), 0x4800);
    // A key that is already queued is returned without any PC time passing.
    EXPECT_EQ(PcNow(), 0u);

    // This host has no key until one second of PC time has passed, so BiosReadKey must advance the
    // clock between polls. The upper bound of 1/60 s leaves room for polling once per retrace,
    // every 1/70 s.
    struct LateKeyHost : TestHost {
        bool PollKey(word& key) override {
            if (PcNow() < PitHz)
                return false;
            key = 0x1C0D;
            return true;
        }
    } late;
    PcPowerOn(late);
    EXPECT_EQ(BiosReadKey(), 0x1C0D);
    EXPECT_GE(PcNow(), PitHz);
    EXPECT_LT(PcNow(), PitHz + PitHz / 60);
}

TEST_F(PcDevices, ReadKeyGivesEscOnceTheProgramIsAskedToEnd) {
    // No key is queued here, so without the Esc (scan code 0x01, character 0x1B) the read would
    // have nothing to return.
    PcRequestQuit();
    EXPECT_EQ(BiosReadKey(), 0x011B);
}

// The index must go to 0x70 first, as it selects the register that 0x71 then reads.
byte Cmos(byte reg) {
    outp(0x70, reg);
    return inp(0x71);
}

TEST_F(PcDevices, CmosReadsThePinnedTimeInBcd) {
    const DosDateTime pinned{2094, 12, 31, 23, 59, 58, 0};
    PcSetCmosTime(&pinned);
    // Each decimal digit takes four bits, so 58 seconds read as 0x58. The year 2094 is split into
    // 0x94 in register 0x09 and the century, 0x20, in 0x32.
    const std::pair<byte, byte> regs[] = {{0x00, 0x58}, {0x02, 0x59}, {0x04, 0x23}, {0x07, 0x31},
                                          {0x08, 0x12}, {0x09, 0x94}, {0x32, 0x20}, {0x01, 0x00}};
    for (auto [reg, value] : regs)
        EXPECT_EQ(Cmos(reg), value) << int{reg};
    EXPECT_EQ(Cmos(0x80 | 0x09), 0x94); // the NMI bit is not part of the index
    PcSetCmosTime(nullptr);
    EXPECT_GE(Cmos(0x32), 0x20);
}

TEST_F(PcDevices, DosClockRefusesWhatDosRefuses) {
    ASSERT_TRUE(DosSetDate(1994, 5, 17));
    ASSERT_TRUE(DosSetTime(12, 30, 15, 50));
    struct Date {
        word Y;
        byte M, D;
    };
    // Dates just outside 1980 to 2099, and days or months that do not exist; 1994 is no leap year,
    // so February 29 fails.
    for (Date d : {Date{1979, 12, 31}, Date{2100, 1, 1}, Date{1994, 2, 29}, Date{1994, 13, 1},
                   Date{1994, 4, 31}, Date{1994, 0, 1}, Date{1994, 1, 0}})
        EXPECT_FALSE(DosSetDate(d.Y, d.M, d.D)) << d.Y << "-" << int{d.M} << "-" << int{d.D};
    struct Time {
        byte H, M, S, C;
    };
    for (Time t : {Time{24, 0, 0, 0}, Time{0, 60, 0, 0}, Time{0, 0, 60, 0}, Time{0, 0, 0, 100}})
        EXPECT_FALSE(DosSetTime(t.H, t.M, t.S, t.C));
    // The refused calls must leave the earlier setting whole. Even the hundredths still match,
    // since no wait point has let time pass.
    DosDateTime now = DosGetDateTime();
    EXPECT_EQ(now.Year, 1994);
    EXPECT_EQ(now.Month, 5);
    EXPECT_EQ(now.Day, 17);
    EXPECT_EQ(now.Hour, 12);
    EXPECT_EQ(now.Minute, 30);
    EXPECT_EQ(now.Second, 15);
    EXPECT_EQ(now.Hundredths, 50);
    EXPECT_TRUE(DosSetDate(1996, 2, 29));
    // 2000 is a leap year although it is a century year, because it divides by 400.
    EXPECT_TRUE(DosSetDate(2000, 2, 29));
}

TEST_F(PcDevices, DosClockRunsWithThePcClockAcrossMidnight) {
    ASSERT_TRUE(DosSetDate(1999, 12, 31));
    ASSERT_TRUE(DosSetTime(23, 59, 59, 0));
    // Two seconds after 23:59:59 is 00:00:01, so the carry runs through day, month and year.
    PcIdleUntil(PcNow() + 2 * PitHz);
    DosDateTime now = DosGetDateTime();
    EXPECT_EQ(now.Year, 2000);
    EXPECT_EQ(now.Month, 1);
    EXPECT_EQ(now.Day, 1);
    EXPECT_EQ(now.Hour, 0);
    EXPECT_EQ(now.Second, 1);
}

} // namespace
