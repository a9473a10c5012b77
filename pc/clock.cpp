// The PC's clock and event queue. Time is counted in timer input pulses since power-on and
// stands still between wait points. At a wait point the clock moves forward and every event
// that falls due is delivered in time order, the clock standing at the event's time while it
// runs; after each event the interrupt controller delivers whatever that event raised.
// In real time the clock follows the host's steady clock and waits sleep; in virtual time the
// clock jumps from event to event.
#include "pc/devices.h"
#include "pc/host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Event {
    Ticks At;
    PcEventId Id;
    void (*Fn)(void* ctx);
    void* Ctx;
};

using SteadyClock = std::chrono::steady_clock;

Host* TheHost = nullptr;
TimeMode Mode = TimeMode::Virtual;
Ticks Now = 0;
SteadyClock::time_point PowerOnTime;
// In time order, equal times in the order they were scheduled. A handful of devices keep an
// event each, so a sorted array beats a tree.
std::vector<Event> Queue;
PcEventId NextId = 1;
bool Paused = false;
SteadyClock::time_point PausedAt;
std::atomic<bool> QuitRequested{false};
std::atomic<int> InterruptSignal{0};
std::atomic<bool> RestartRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// The host's steady clock in timer pulses since power-on.
Ticks WallTicks() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - PowerOnTime)
                  .count();
    if (ns <= 0)
        return 0;
    auto u = static_cast<std::uint64_t>(ns);
    return u / 1000000000u * PitHz + u % 1000000000u * PitHz / 1000000000u;
}

// In real time, sleeps until the host's clock has reached t.
void WaitForWall(Ticks t) {
    if (Mode != TimeMode::Real)
        return;
    const std::uint64_t ns = TicksAtRate(t, 1000000000u);
    // Round up so that after the sleep the host's clock stands at t or later.
    TheHost->SleepUntil(PowerOnTime + std::chrono::nanoseconds(static_cast<std::int64_t>(ns) + 1));
}

} // namespace

void Host::SleepUntil(std::chrono::steady_clock::time_point until) {
    std::this_thread::sleep_until(until);
}

void ClockReset(TimeMode mode) {
    Mode = mode;
    Now = 0;
    PowerOnTime = SteadyClock::now();
    Queue.clear();
    NextId = 1;
    Paused = false;
    QuitRequested.store(false);
    InterruptSignal.store(0);
    RestartRequested.store(false);
}

void PcPowerOn(Host& host) {
    TheHost = &host;
    MemoryReset();
    ClockReset(host.Mode());
    PortsReset();
    VectorsReset();
    PicReset();
    PitReset();
    VgaReset();
    CmosReset();
    DosReset();
    // The clock starts once the machine is ready: resetting the devices takes host time too.
    PowerOnTime = SteadyClock::now();
}

Host& PcHost() {
    return *TheHost;
}
TimeMode PcTimeMode() {
    return Mode;
}
Ticks PcNow() {
    return Now;
}

void PcSetTimeMode(TimeMode mode) {
    if (mode == Mode)
        return;
    Mode = mode;
    if (mode != TimeMode::Real)
        return;
    // The host's clock at power-on as if the whole run so far had passed in real time.
    const auto ns =
        std::chrono::nanoseconds(static_cast<std::int64_t>(TicksAtRate(Now, 1000000000u)));
    PowerOnTime = SteadyClock::now() - std::chrono::duration_cast<SteadyClock::duration>(ns);
    if (Paused)
        PausedAt = SteadyClock::now();
}

double PcMilliseconds(Ticks t) {
    return static_cast<double>(t) * 1000.0 / PitHz;
}

void PcSetPaused(bool paused) {
    if (paused == Paused)
        return;
    Paused = paused;
    if (paused)
        PausedAt = SteadyClock::now();
    else
        PowerOnTime += SteadyClock::now() - PausedAt; // the pause never happened
}

bool PcPaused() {
    return Paused;
}

Ticks ClockNextEvent() {
    return Queue.empty() ? Now : Queue.front().At;
}

void PcIdleUntil(Ticks t) {
    PicDeliver();
    while (!Queue.empty() && Queue.front().At <= t) {
        const Event ev = Queue.front();
        Queue.erase(Queue.begin());
        const Ticks at = ev.At;
        WaitForWall(at);
        if (at > Now)
            Now = at;
        ev.Fn(ev.Ctx);
        PicDeliver();
    }
    WaitForWall(t);
    if (t > Now)
        Now = t;
}

void PcIdle() {
    Ticks t = ClockNextEvent();
    // A program that was busy past the next event catches up on everything due by now.
    if (Mode == TimeMode::Real) {
        Ticks wall = WallTicks();
        if (wall > t)
            t = wall;
    }
    PcIdleUntil(t);
}

PcEventId PcSchedule(Ticks at, void (*fn)(void* ctx), void* ctx) {
    PcEventId id = NextId++;
    const auto later = std::upper_bound(Queue.begin(), Queue.end(), at,
                                        [](Ticks t, const Event& e) { return t < e.At; });
    Queue.insert(later, Event{at, id, fn, ctx});
    return id;
}

void PcCancel(PcEventId id) {
    for (auto it = Queue.begin(); it != Queue.end(); ++it) {
        if (it->Id == id) {
            Queue.erase(it);
            return;
        }
    }
}

void PcRequestQuit() {
    QuitRequested.store(true);
}
void PcRequestInterrupt(int signal) {
    // The signal is stored before the flag, so that whoever sees the flag sees why.
    InterruptSignal.store(signal);
    QuitRequested.store(true);
}
void PcRequestRestart() {
    RestartRequested.store(true);
    QuitRequested.store(true);
}
bool PcQuitRequested() {
    return QuitRequested.load();
}
int PcInterruptSignal() {
    return InterruptSignal.load();
}
bool PcRestartRequested() {
    return RestartRequested.load();
}
