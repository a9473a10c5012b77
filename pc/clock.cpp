// The PC's clock and event queue. Time is counted in timer input pulses since power-on and
// stands still between wait points. At a wait point the clock moves forward and every event
// that falls due is delivered in time order, the clock standing at the event's time while it
// runs; after each event the interrupt controller delivers whatever that event raised.
// In real time the clock follows the host's steady clock, steered to keep pace with the sound
// output (clock_follow.cpp), and waits sleep; in virtual time the clock jumps from event to
// event.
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
// In real time the PC's clock runs at Speed against the host's steady clock from an anchor:
// the host's time AnchorHost, when the PC's clock stood at AnchorPulses. Speed follows the
// sound output (FollowSpeed) and is 1 without one; each change sets a new anchor, so the
// clock never jumps.
SteadyClock::time_point AnchorHost;
double AnchorPulses = 0;
double Speed = 1.0;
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

double Seconds(SteadyClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The PC's real-time clock, in timer pulses, when the host's clock shows now.
double PulsesAt(SteadyClock::time_point now) {
    return AnchorPulses + Seconds(now - AnchorHost) * PitHz * Speed;
}

// The PC's real-time clock now, in whole timer pulses.
Ticks WallTicks() {
    const double pulses = PulsesAt(TheHost->SteadyNow());
    return pulses <= 0 ? 0 : static_cast<Ticks>(pulses);
}

// Sets the clock's speed anew from the sound output it follows, from the present moment on.
void Steer() {
    if (Paused)
        return;
    const SteadyClock::time_point now = TheHost->SteadyNow();
    const double pulses = PulsesAt(now);
    AnchorPulses = pulses;
    AnchorHost = now;
    Speed = FollowSpeed(pulses / PitHz, Seconds(now.time_since_epoch()));
}

// In real time, sleeps until the PC's clock has reached t.
void WaitForWall(Ticks t) {
    if (Mode != TimeMode::Real)
        return;
    Steer();
    const double left = static_cast<double>(t) - AnchorPulses;
    if (left <= 0)
        return;
    const auto ns = static_cast<std::int64_t>(left * 1e9 / (PitHz * Speed));
    // Round up so that after the sleep the PC's clock stands at t or later.
    TheHost->SleepUntil(AnchorHost + std::chrono::nanoseconds(ns + 1));
}

} // namespace

void Host::SleepUntil(std::chrono::steady_clock::time_point until) {
    std::this_thread::sleep_until(until);
}

std::chrono::steady_clock::time_point Host::SteadyNow() {
    return SteadyClock::now();
}

void ClockReset(TimeMode mode) {
    Mode = mode;
    Now = 0;
    AnchorHost = TheHost->SteadyNow();
    AnchorPulses = 0;
    Speed = 1.0;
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
    AnchorHost = host.SteadyNow();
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
    // The real-time clock goes on from the time the PC shows.
    AnchorHost = TheHost->SteadyNow();
    AnchorPulses = static_cast<double>(Now);
    FollowRebase();
    if (Paused)
        PausedAt = AnchorHost;
}

double PcMilliseconds(Ticks t) {
    return static_cast<double>(t) * 1000.0 / PitHz;
}

std::uint64_t PcFramesAhead(std::uint32_t rate) {
    if (Mode != TimeMode::Real || Paused)
        return 0;
    const double ahead = static_cast<double>(Now) - PulsesAt(TheHost->SteadyNow());
    return ahead <= 0 ? 0 : static_cast<std::uint64_t>(ahead * rate / PitHz);
}

void PcSetPaused(bool paused) {
    if (paused == Paused)
        return;
    Paused = paused;
    if (paused) {
        PausedAt = TheHost->SteadyNow();
        return;
    }
    AnchorHost += TheHost->SteadyNow() - PausedAt; // the pause never happened
    FollowRebase();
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
