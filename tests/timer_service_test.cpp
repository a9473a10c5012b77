/*
 * Drives the timer service on a simulated PC and checks its port writes, its interrupt vector and
 * how it shares ticks with the system's clock. Some tests call the handler directly, one call per
 * tick, with a noting function in place of the old handler; another lets virtual time raise the
 * interrupts. The service keeps its state in globals, so the fixture resets them before each test
 * and gives the timer back afterwards.
 */
#include "timer/timer.h"

#include "pc/host.h"
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fresh PC and a fresh, uninstalled service for every test.
class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PcPowerOn(Pc);
        TSOldHandler = nullptr;
        TSRoutine = nullptr;
        TSBusy = 0;
        TSInstalled = 0;
        TSReload = 0;
        TSAccumulator = 0;
    }
    void TearDown() override {
        // Recording stops first: TSDone may write to the ports, and the list it would fill goes
        // away with the fixture.
        PcRecordPortWrites(nullptr);
        TSDone();
    }
    std::vector<PortWriteRecord> Writes;
    TestHost Pc;
};

// The writes that load channel 0: the command to port 0x43, then the reload value to 0x40, low
// byte first. 17045 is 0x4295, so 0x95 goes before 0x42. A reload of 0 makes the chip count 65536,
// its slowest rate.
std::vector<PortWriteRecord> Programmed(word reload) {
    return {{0x43, 0x36},
            {0x40, static_cast<byte>(reload & 0xFF)},
            {0x40, static_cast<byte>(reload >> 8)}};
}

// Stands in for the system's clock handler and notes which ticks reached it.
std::vector<int> PassedOn;
// Global because an interrupt handler takes no arguments; the test loops count with it, so
// NotePassedOn can tell which tick it is in.
int TickNumber = 0;
void NotePassedOn() {
    PassedOn.push_back(TickNumber);
}

int RoutineCalls = 0;
void CountRoutine() {
    ++RoutineCalls;
}

int UserTicks = 0;
void CountUserTick() {
    ++UserTicks;
}

// A routine that lets the next tick in while it still runs.
void NestedTickRoutine() {
    ++RoutineCalls;
    TSHandler();
}

} // namespace

TEST_F(TimerTest, SetRateProgramsChannelZero) {
    struct Case {
        word Rate;
        word Reload;
    };
    // The reload is the chip's clock of about 1193182 Hz divided by the rate, rounded down:
    // 1193182 / 70 gives 17045. The last case is the highest rate a word holds.
    for (const Case c : {Case{70, 17045}, Case{19, 62799}, Case{65535, 18}}) {
        TSInit();
        Writes.clear();
        PcRecordPortWrites(&Writes);
        TSSetRate(c.Rate);
        PcRecordPortWrites(nullptr);
        EXPECT_EQ(TSReload, c.Reload) << c.Rate;
        EXPECT_EQ(Writes, Programmed(c.Reload)) << c.Rate;
        EXPECT_TRUE(PcInterruptsEnabled());
        TSDone();
    }
}

TEST_F(TimerTest, RefusedRatesChangeNothing) {
    TSSetRate(70); // not installed yet: lost
    EXPECT_EQ(TSReload, 0);
    TSInit();
    TSSetRate(70);
    PcRecordPortWrites(&Writes);
    // Rate 18 would need a reload of about 66287, more than 16 bits hold, so 19 is the lowest rate
    // that works; 0 has no quotient at all.
    for (word rate : {word{0}, word{1}, word{18}}) {
        TSSetRate(rate);
        EXPECT_EQ(TSReload, 17045) << rate;
    }
    EXPECT_TRUE(Writes.empty());
    TSDone();
    Writes.clear();
    TSSetRate(100);
    EXPECT_EQ(TSReload, 17045);
    EXPECT_TRUE(Writes.empty());
}

TEST_F(TimerTest, InitAndDoneInstallAndGiveBack) {
    const InterruptHandler system = getvect(8);
    PcRecordPortWrites(&Writes);
    TSInit();
    EXPECT_EQ(getvect(8), TSHandler);
    EXPECT_EQ(TSOldHandler, system);
    EXPECT_EQ(TSReload, 0xFFFF);
    EXPECT_EQ(TSInstalled, 1);
    EXPECT_EQ(TSRoutine, TSNoRoutine);
    // The chip gets 0, meaning 65536, while TSReload holds 65535, the nearest a word can come.
    EXPECT_EQ(Writes, Programmed(0));

    TSSetRate(70);
    TSSetRoutine(CountRoutine);
    Writes.clear();
    // Saving the vector again here would make TSHandler its own old handler, and passing on a tick
    // would then never end.
    TSInit(); // a second call keeps everything
    EXPECT_TRUE(Writes.empty());
    EXPECT_EQ(TSReload, 17045);
    EXPECT_EQ(TSRoutine, CountRoutine);
    EXPECT_EQ(TSOldHandler, system);

    TSDone();
    EXPECT_EQ(getvect(8), system);
    EXPECT_EQ(TSInstalled, 0);
    EXPECT_EQ(Writes, Programmed(0));
    Writes.clear();
    TSDone(); // already given back
    EXPECT_TRUE(Writes.empty());
    EXPECT_EQ(getvect(8), system);
}

// Each tick adds the reload to a 16-bit accumulator, and a carry passes the tick on. Three ticks
// make 51135; the fourth makes 68180, which carries and leaves 2644. These remainders add up, so
// after tick 24 (15864 left) three ticks are enough and 27 is passed on.
TEST_F(TimerTest, SeventyHertzPassesOnAboutEveryFourthTick) {
    TSInit();
    TSSetRate(70);
    TSOldHandler = NotePassedOn;
    PassedOn.clear();
    PcRecordPortWrites(&Writes);
    for (TickNumber = 1; TickNumber <= 31; ++TickNumber) {
        TSHandler();
        if (TickNumber == 3) {
            EXPECT_EQ(TSAccumulator, 51135);
        }
        if (TickNumber == 4) {
            EXPECT_EQ(TSAccumulator, 2644);
        }
        if (TickNumber == 8) {
            EXPECT_EQ(TSAccumulator, 5288);
        }
    }
    EXPECT_EQ(PassedOn, (std::vector<int>{4, 8, 12, 16, 20, 24, 27, 31}));
    // Every tick not passed on ends the interrupt itself.
    EXPECT_EQ(Writes, std::vector<PortWriteRecord>(31 - 8, PortWriteRecord{0x20, 0x20}));
}

// With 65535 added per tick, the first one does not carry. From then on each carries and leaves
// one less, down to 0 at tick 65536.
TEST_F(TimerTest, StandardRatePassesOnAllButOneTick) {
    TSInit();
    TSOldHandler = NotePassedOn;
    PassedOn.clear();
    for (TickNumber = 1; TickNumber <= 65536; ++TickNumber) {
        TSHandler();
    }
    // An ASSERT, since front and back on an empty list would be undefined.
    ASSERT_EQ(PassedOn.size(), 65535u);
    EXPECT_EQ(PassedOn.front(), 2);
    EXPECT_EQ(PassedOn.back(), 65536);
}

TEST_F(TimerTest, BusyRoutineIsNotEnteredTwice) {
    TSInit();
    TSSetRate(70);
    TSSetRoutine(NestedTickRoutine);
    TSOldHandler = NotePassedOn;
    RoutineCalls = 0;
    // Both ticks add to the accumulator, 34090 in all, still short of a carry.
    TSHandler(); // the nested tick skips the routine but still counts
    EXPECT_EQ(RoutineCalls, 1);
    EXPECT_EQ(TSAccumulator, 2 * 17045);
    EXPECT_EQ(TSBusy, 0);
}

TEST_F(TimerTest, NullRoutineIsTheEmptyOne) {
    TSInit();
    TSSetRoutine(nullptr);
    EXPECT_EQ(TSRoutine, TSNoRoutine);
}

TEST_F(TimerTest, OneMinuteAtSeventyHertz) {
    setvect(0x1C, CountUserTick);
    TSInit();
    TSSetRate(70);
    TSSetRoutine(CountRoutine);
    RoutineCalls = 0;
    UserTicks = 0;
    const std::uint32_t biosBefore = BiosTickCount();
    // The host runs in virtual time, so the minute passes without a real wait. 60 * 70 gives 4200
    // routine calls, while the system's clock keeps its usual 18.2 ticks a second, about 1092, and
    // calls the user's 0x1C handler on each.
    PcIdleUntil(PcNow() + 60ull * PitHz);
    EXPECT_NEAR(RoutineCalls, 4200, 1);
    EXPECT_NEAR(static_cast<double>(BiosTickCount() - biosBefore), 1092, 1);
    EXPECT_NEAR(UserTicks, 1092, 1);
}

TEST_F(TimerTest, RestoreTimeSetsDosClockFromCmos) {
    struct Case {
        DosDateTime Cmos;
        DosDateTime Expected;
    };
    const DosDateTime before{1999, 1, 2, 3, 4, 5, 6};
    const std::vector<Case> cases{
        {{1994, 12, 31, 23, 59, 59, 0}, {1994, 12, 31, 23, 59, 59, 0}},
        {{2026, 2, 28, 7, 8, 9, 0}, {2026, 2, 28, 7, 8, 9, 0}},
        // DOS refuses years before 1980: the date stays, the time is set.
        {{1975, 6, 15, 12, 30, 45, 0}, {1999, 1, 2, 12, 30, 45, 0}},
    };
    for (const Case& c : cases) {
        // Every case starts from the same date and time, so the 1999 expected for the refused year
        // cannot be left over from the case before.
        ASSERT_TRUE(DosSetDate(before.Year, before.Month, before.Day));
        ASSERT_TRUE(DosSetTime(before.Hour, before.Minute, before.Second, before.Hundredths));
        PcSetCmosTime(&c.Cmos);
        TSRestoreTime();
        const DosDateTime now = DosGetDateTime();
        EXPECT_EQ(now.Year, c.Expected.Year) << c.Cmos.Year;
        EXPECT_EQ(now.Month, c.Expected.Month) << c.Cmos.Year;
        EXPECT_EQ(now.Day, c.Expected.Day) << c.Cmos.Year;
        EXPECT_EQ(now.Hour, c.Expected.Hour) << c.Cmos.Year;
        EXPECT_EQ(now.Minute, c.Expected.Minute) << c.Cmos.Year;
        EXPECT_EQ(now.Second, c.Expected.Second) << c.Cmos.Year;
    }
    PcSetCmosTime(nullptr);
}
