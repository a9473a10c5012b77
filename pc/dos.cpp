// The DOS clock (int 21h functions 2Ah-2Dh). It is the PC's own: it starts from the host's
// local time at power-on and runs with the PC's clock; setting it never touches the host.
// Set time and set date refuse, and change nothing, what DOS refuses.
#include "pc/devices.h"

#include <chrono>

namespace {

using namespace std::chrono;

constexpr std::uint64_t HundredthsPerDay = 24ull * 60 * 60 * 100;

// The clock read BaseDay at BaseHundredths (of that day) when the PC's clock stood at BaseTicks.
sys_days BaseDay;
std::uint64_t BaseHundredths = 0;
Ticks BaseTicks = 0;

void SetBase(sys_days day, std::uint64_t hundredths) {
    BaseDay = day;
    BaseHundredths = hundredths;
    BaseTicks = PcNow();
}

// The current day and hundredths since its midnight.
std::pair<sys_days, std::uint64_t> Current() {
    std::uint64_t total = BaseHundredths + (PcNow() - BaseTicks) * 100 / PitHz;
    return {BaseDay + days(static_cast<int>(total / HundredthsPerDay)), total % HundredthsPerDay};
}

} // namespace

void DosReset() {
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    year_month_day date{year(tm.tm_year + 1900), month(static_cast<unsigned>(tm.tm_mon + 1)),
                        day(static_cast<unsigned>(tm.tm_mday))};
    auto centis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    std::uint64_t hundredths =
        static_cast<std::uint64_t>((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 +
        static_cast<std::uint64_t>(centis);
    SetBase(sys_days(date), hundredths);
}

bool DosSetTime(byte hour, byte minute, byte second, byte hundredths) {
    if (hour > 23 || minute > 59 || second > 59 || hundredths > 99)
        return false;
    SetBase(Current().first,
            ((hour * 60u + minute) * 60u + second) * 100u + static_cast<unsigned>(hundredths));
    return true;
}

bool DosSetDate(word y, byte m, byte d) {
    year_month_day date{year(y), month(m), day(d)};
    if (y < 1980 || y > 2099 || !date.ok())
        return false;
    SetBase(sys_days(date), Current().second);
    return true;
}

DosDateTime DosGetDateTime() {
    auto [today, hundredths] = Current();
    year_month_day date(today);
    std::uint64_t seconds = hundredths / 100;
    return DosDateTime{static_cast<word>(static_cast<int>(date.year())),
                       static_cast<byte>(static_cast<unsigned>(date.month())),
                       static_cast<byte>(static_cast<unsigned>(date.day())),
                       static_cast<byte>(seconds / 3600),
                       static_cast<byte>(seconds / 60 % 60),
                       static_cast<byte>(seconds % 60),
                       static_cast<byte>(hundredths % 100)};
}
