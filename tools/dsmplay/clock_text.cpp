/*
 * Cuts a time to whole units of its last decimal and drops the rest: 62437 ms at one decimal is
 * 624 tenths, shown as 1:02.4.
 */
#include "tools/dsmplay/clock_text.h"

#include <algorithm>
#include <cstdio>

std::string ClockText(double Ms, int Decimals) {
    Decimals = std::clamp(Decimals, 1, 3);
    long long per = 1; // units in a second
    for (int i = 0; i < Decimals; ++i)
        per *= 10;
    const auto units =
        static_cast<long long>(Ms < 0 ? 0 : Ms / (1000.0 / static_cast<double>(per)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%0*lld", units / (60 * per), units / per % 60,
                  Decimals, units % per);
    return buf;
}
