// The timer channel, the interrupt controller and the vector table: rates, blocking while in
// service or disabled, the BIOS clock handler, and the port writes that go with them.
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int Calls = 0;
int UserTicks = 0;
bool SendEoi = true;
bool FlagInHandler = true;

void CountingHandler() {
    ++Calls;
    FlagInHandler = PcInterruptsEnabled();
    if (SendEoi)
        outp(0x20, 0x20);
}

void CountUserTick() {
    ++UserTicks;
}

void SetReload(word reload) {
    outp(0x43, 0x36);
    outp(0x40, static_cast<byte>(reload));
    outp(0x40, static_cast<byte>(reload >> 8));
}

struct PcInterrupts : testing::Test {
    TestHost Host;
    void SetUp() override {
        PcPowerOn(Host);
        Calls = 0;
        UserTicks = 0;
        SendEoi = true;
        FlagInHandler = true;
    }
};

TEST_F(PcInterrupts, PortWritesAreRecordedInOrderAndUnknownPortsReadFF) {
    std::vector<PortWriteRecord> log;
    PcRecordPortWrites(&log);
    SetReload(17045);
    PcRecordPortWrites(nullptr);
    outp(0x43, 0x36);
    std::vector<PortWriteRecord> want{{0x43, 0x36}, {0x40, 0x95}, {0x40, 0x42}};
    EXPECT_EQ(log, want);
    EXPECT_EQ(inp(0x1234), 0xFF);
}

TEST_F(PcInterrupts, ChannelZeroRaisesLineZeroAtItsRate) {
    struct Case {
        word Reload;
        Ticks Span;
        int Expected;
    };
    const Case cases[] = {
        {17045, PitHz, 70},      // one second at 70 Hz
        {0, PitHz, 18},          // 0 stands for 65,536: 18.2 Hz
        {1193, PitHz / 10, 100}, // 1 kHz for a tenth of a second
    };
    for (const Case& c : cases) {
        PcPowerOn(Host);
        setvect(8, CountingHandler);
        Calls = 0;
        SetReload(c.Reload);
        PcIdleUntil(PcNow() + c.Span);
        EXPECT_NEAR(Calls, c.Expected, 1) << "reload " << c.Reload;
    }
}

TEST_F(PcInterrupts, ANewReloadTakesEffectWithTheHighByte) {
    setvect(8, CountingHandler);
    PcIdleUntil(60000); // standard rate: one interrupt at 65,536 still ahead
    outp(0x43, 0x36);
    outp(0x40, 0x10);
    PcIdleUntil(66000);
    EXPECT_EQ(Calls, 1); // the old reload still runs
    outp(0x40, 0x00);    // reload 16 from now on
    Ticks from = PcNow();
    PcIdleUntil(from + 160);
    EXPECT_EQ(Calls, 11);
}

TEST_F(PcInterrupts, HandlerRunsWithTheFlagClearedAndTheFlagIsRestored) {
    setvect(8, CountingHandler);
    PcIdleUntil(65536);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(FlagInHandler);
    EXPECT_TRUE(PcInterruptsEnabled());
}

TEST_F(PcInterrupts, LineInServiceBlocksUntilEndOfInterrupt) {
    setvect(8, CountingHandler);
    SendEoi = false;
    PcIdleUntil(65536 * 5);
    EXPECT_EQ(Calls, 1);
    outp(0x20, 0x20);
    PcIdleUntil(PcNow()); // the latched request comes at the next wait point
    EXPECT_EQ(Calls, 2);
    outp(0x20, 0x20);
    PcIdleUntil(PcNow());
    EXPECT_EQ(Calls, 2); // one latch per line: the missed ticks are gone
}

TEST_F(PcInterrupts, DisabledInterruptsWaitUntilEnabled) {
    setvect(8, CountingHandler);
    disable();
    PcIdleUntil(65536 * 3);
    EXPECT_EQ(Calls, 0);
    enable();
    EXPECT_EQ(Calls, 0); // not before a wait point
    PcIdleUntil(PcNow());
    EXPECT_EQ(Calls, 1);
}

TEST_F(PcInterrupts, MaskedLineWaitsUntilUnmasked) {
    setvect(8, CountingHandler);
    outp(0x21, 0x01);
    PcIdleUntil(65536 * 2);
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(inp(0x21), 0x01);
    outp(0x21, 0x00);
    PcIdleUntil(PcNow());
    EXPECT_EQ(Calls, 1);
}

int SecondLineCalls = 0;
void SecondControllerHandler() {
    ++SecondLineCalls;
    outp(0xA0, 0x20);
    outp(0x20, 0x20);
}

TEST_F(PcInterrupts, LinesOfTheSecondControllerUseVectors70Up) {
    SecondLineCalls = 0;
    setvect(0x72, SecondControllerHandler); // line 10
    PcRaiseIrq(10);
    PcIdleUntil(PcNow());
    PcRaiseIrq(10);
    PcIdleUntil(PcNow());
    EXPECT_EQ(SecondLineCalls, 2);
}

TEST_F(PcInterrupts, UnexpectedLinesEndTheirInterrupt) {
    for (int line : {3, 5, 7, 11}) {
        PcRaiseIrq(static_cast<byte>(line));
        PcIdleUntil(PcNow());
    }
    setvect(8, CountingHandler);
    PcIdleUntil(65536); // line 0 is not held up by the others
    EXPECT_EQ(Calls, 1);
}

TEST_F(PcInterrupts, BiosClockHandlerCountsTicksAndCallsUserTick) {
    setvect(0x1C, CountUserTick);
    PcIdleUntil(60ull * PitHz); // one minute at the standard rate
    EXPECT_NEAR(static_cast<int>(BiosTickCount()), 1092, 1);
    EXPECT_EQ(static_cast<int>(BiosTickCount()), UserTicks);
}

TEST_F(PcInterrupts, BiosTickCounterWrapsAtMidnight) {
    const byte nearMidnight[4] = {0xAF, 0x00, 0x18, 0x00}; // 0x1800AF
    std::copy(nearMidnight, nearMidnight + 4, MK_FP(0x40, 0x6C));
    PcIdleUntil(65536);
    EXPECT_EQ(BiosTickCount(), 0u);
    EXPECT_EQ(*MK_FP(0x40, 0x70), 1);
}

TEST_F(PcInterrupts, VectorsHoldWhatWasSet) {
    InterruptHandler bios = getvect(8);
    setvect(8, CountingHandler);
    EXPECT_EQ(getvect(8), CountingHandler);
    setvect(8, bios);
    PcIdleUntil(65536);
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(BiosTickCount(), 1u);
}

} // namespace
