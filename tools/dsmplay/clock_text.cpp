#include "tools/dsmplay/clock_text.h"

#include <cstdio>

std::string ClockText(double Ms) {
    const auto tenths = static_cast<long long>(Ms < 0 ? 0 : Ms / 100);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buf;
}
