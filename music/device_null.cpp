// The silent device: plays nothing, keeps no sample data, and runs the song from the BIOS
// user timer tick (vector 0x1C, 18.2 times a second), catching up on every call with as
// many player ticks as have fallen due at the song's current rate. Between user ticks each
// player tick also comes at its own time, an event on the PC's clock, as a sound card's do:
// the program reads the song's position between ticks, and a position that lasts one tick
// would otherwise pass within one catch-up unseen.
#include "music/device.h"

#include "music/player.h"
#include "pc/pc.h"

// A player tick lasts 5 / (2 x BPM) seconds, that is 5 x PitHz timer pulses counted in
// units of pulses x 2 x BPM. Credit holds the time not yet spent on ticks, in those units.
static constexpr std::uint64_t TickCost = 5ull * PitHz;

static InterruptHandler OldUserTick = nullptr;
static bool Running = false; // the song was playing at the last call
static Ticks QuietSince = 0; // the last time the device saw no song playing
static Ticks LastTime = 0;
static std::uint64_t Credit = 0;
static bool TickPending = false; // NextTick is the event of the song's next tick
static PcEventId NextTick = 0;

static void TickDue(void*);

static void CancelNextTick() {
    if (TickPending)
        PcCancel(NextTick);
    TickPending = false;
}

// The event of the tick that the time not yet spent on ticks leads up to.
static void ScheduleNextTick(byte Rate) {
    CancelNextTick();
    if (Rate == 0 || !DSMMusicPlaying())
        return;
    const std::uint64_t Per = 2u * Rate;
    NextTick = PcSchedule(LastTime + (TickCost - Credit + Per - 1) / Per, TickDue, nullptr);
    TickPending = true;
}

static void RunDueTicks() {
    const Ticks Now = PcNow();
    if (!Running) {
        // The song started after the device last saw it quiet: its first tick was due then,
        // and the ticks due since are caught up now, so the song keeps its time from the
        // start although the user tick comes only 18.2 times a second.
        Running = true;
        LastTime = QuietSince;
        Credit = TickCost;
    }
    byte Rate = DSMGetMusicInfo()->BPM;
    Credit += (Now - LastTime) * 2u * Rate;
    LastTime = Now;
    while (Rate != 0 && Credit >= TickCost && DSMMusicPlaying()) {
        Credit -= TickCost;
        DSMPlayerTick();
        const byte NewRate = DSMGetMusicInfo()->BPM;
        if (NewRate != Rate) {
            // What is left of the time goes on at the new rate (exact to a fraction of a
            // pulse).
            Credit = NewRate ? Credit * NewRate / Rate : 0;
            Rate = NewRate;
        }
    }
    ScheduleNextTick(Rate);
}

// Notes that no song plays now.
static void Quiet() {
    Running = false;
    QuietSince = PcNow();
}

static void TickDue(void*) {
    TickPending = false;
    if (DSMMusicPlaying())
        RunDueTicks();
    else
        Quiet();
}

static void UserTick() {
    if (DSMMusicPlaying())
        RunDueTicks();
    else
        Quiet();
    if (OldUserTick)
        OldUserTick();
}

static std::int16_t NullInit(const DSMCard&) {
    TickPending = false; // the PC may have been powered on again since the last run
    OldUserTick = getvect(0x1C);
    Quiet();
    setvect(0x1C, UserTick);
    return 0;
}

static void NullDone() {
    CancelNextTick();
    setvect(0x1C, OldUserTick);
    OldUserTick = nullptr;
    Running = false;
}

static std::int16_t NullAllocSampleData(DSMInst*) {
    return 0;
}
static void NullFreeSampleData(DSMInst*) {}
static void NullSetupVoices(word, word) {}
// The kit's service routine only watches for a song that has not started yet, so that the
// song's first tick is timed from a moment closer to its start than the last user tick.
static void NullPoll() {
    if (!DSMMusicPlaying())
        Quiet();
}

const DSMDevice NULLAudioDevice = {
    "silent",           NullInit,        NullDone, 2, NullAllocSampleData,
    NullFreeSampleData, NullSetupVoices, NullPoll,
};
