// The C library's millisecond delay. It watches the counter of timer channel 0: the request
// becomes ms x 2,386 counter steps (the standard rate's steps per millisecond), and each
// reload of the counter counts as a full cycle of 65,536 steps. So the steps seen between t0
// and t are reloads(t0, t] x 65,536 + counter(t0) - counter(t), and with the channel at a
// faster rate the delay ends early. The end is computed from the channel's programming, and
// computed again from the point where a handler reprograms the channel during the wait.
#include "pc/devices.h"

#include <algorithm>

namespace {

constexpr std::int64_t StepsPerMs = 2386;
// Quirk: every reload counts as a full cycle, whatever the channel's reload value, so with the
// timer service's 70 Hz the delays end at about a quarter of the time asked.
constexpr std::int64_t StepsPerReload = 65536;

std::uint32_t FirstHalf(const PitChannel& ch) {
    return (ch.Reload + 1) / 2;
}

// Reloads of the counter in (ch.Start, x].
Ticks ReloadsUpTo(const PitChannel& ch, Ticks x) {
    Ticks rel = x - ch.Start;
    return 2 * (rel / ch.Reload) + (rel % ch.Reload >= FirstHalf(ch) ? 1 : 0);
}

std::int64_t Counter(const PitChannel& ch, Ticks x) {
    Ticks rem = (x - ch.Start) % ch.Reload;
    if (rem >= FirstHalf(ch))
        rem -= FirstHalf(ch);
    return static_cast<std::int64_t>(ch.Reload) - 2 * static_cast<std::int64_t>(rem);
}

std::int64_t Steps(const PitChannel& ch, Ticks a, Ticks b) {
    auto reloads = static_cast<std::int64_t>(ReloadsUpTo(ch, b) - ReloadsUpTo(ch, a));
    return reloads * StepsPerReload + Counter(ch, a) - Counter(ch, b);
}

// The first time at or after t0 when `steps` have been seen.
Ticks DelayEnd(const PitChannel& ch, Ticks t0, std::int64_t steps) {
    Ticks t = t0;
    std::int64_t seen = 0;
    // Every whole period shows exactly two reloads' worth of steps.
    constexpr std::int64_t PerPeriod = 2 * StepsPerReload;
    if (steps - seen > 2 * PerPeriod) {
        std::int64_t periods = (steps - seen) / PerPeriod - 1;
        t += static_cast<Ticks>(periods) * ch.Reload;
        seen += periods * PerPeriod;
    }
    for (;;) {
        if (seen >= steps)
            return t;
        Ticks rem = (t - ch.Start) % ch.Reload;
        Ticks reload = rem < FirstHalf(ch) ? t + (FirstHalf(ch) - rem) : t + (ch.Reload - rem);
        // Between reloads the counter steps down by 2 per pulse.
        auto pulses = static_cast<Ticks>((steps - seen + 1) / 2);
        if (t + pulses < reload)
            return t + pulses;
        seen += Steps(ch, t, reload);
        t = reload;
    }
}

} // namespace

void delay(word ms) {
    std::int64_t remaining = ms * StepsPerMs;
    PitChannel ch = PitChannel0();
    Ticks from = PcNow();
    for (;;) {
        Ticks end = DelayEnd(ch, from, remaining);
        PcIdleUntil(std::min(end, std::max(ClockNextEvent(), PcNow())));
        // A program asked to end stops waiting at once, where it was asked.
        if (PcQuitRequested())
            return;
        PitChannel current = PitChannel0();
        if (current.Generation != ch.Generation) {
            remaining -= Steps(ch, from, current.Start);
            from = current.Start;
            ch = current;
            continue;
        }
        if (PcNow() >= end)
            return;
    }
}
