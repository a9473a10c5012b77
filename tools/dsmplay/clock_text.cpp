/*
 * Cuts the time down to whole units of the last decimal shown before splitting it, so no rounding
 * can show 60 seconds.
 */
#include "tools/dsmplay/clock_text.h"

#include <algorithm>
#include <cstdio>

std::string ClockText(double ms, int decimals) {
    decimals = std::clamp(decimals, 1, 3);
    long long per = 1; // units in a second
    for (int i = 0; i < decimals; ++i)
        per *= 10;
    // With one decimal, 62437 ms is 624 units: 1:02.4.
    const auto units =
        static_cast<long long>(ms < 0 ? 0 : ms / (1000.0 / static_cast<double>(per)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%0*lld", units / (60 * per), units / per % 60,
                  decimals, units % per);
    return buf;
}
