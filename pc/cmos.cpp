// The battery-backed real-time clock. Port 0x70 takes the register number (bit 7, the NMI
// mask, is ignored), port 0x71 reads it: 0x00 seconds, 0x02 minutes, 0x04 hours (0-23),
// 0x07 day of the month, 0x08 month, 0x09 year within the century, 0x32 century, all in BCD;
// 0x0B (status B) reads 0x02: 24-hour, BCD. Other registers read 0 and writes are ignored,
// so the host's clock is never touched. The time is the host's local time at the moment of
// the read, or a pinned one for tests.
#include "pc/devices.h"

#include <ctime>
#include <optional>

namespace {

byte Index = 0;
std::optional<DosDateTime> Pinned;

DosDateTime HostLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return DosDateTime{static_cast<word>(tm.tm_year + 1900),
                       static_cast<byte>(tm.tm_mon + 1),
                       static_cast<byte>(tm.tm_mday),
                       static_cast<byte>(tm.tm_hour),
                       static_cast<byte>(tm.tm_min),
                       static_cast<byte>(tm.tm_sec),
                       0};
}

byte Bcd(unsigned value) {
    return static_cast<byte>((value / 10 % 10) << 4 | value % 10);
}

void IndexWrite(word, byte value) {
    Index = value & 0x7F;
}

byte DataRead(word) {
    DosDateTime t = Pinned ? *Pinned : HostLocalTime();
    switch (Index) {
    case 0x00:
        return Bcd(t.Second);
    case 0x02:
        return Bcd(t.Minute);
    case 0x04:
        return Bcd(t.Hour);
    case 0x07:
        return Bcd(t.Day);
    case 0x08:
        return Bcd(t.Month);
    case 0x09:
        return Bcd(t.Year % 100u);
    case 0x0B:
        return 0x02;
    case 0x32:
        return Bcd(t.Year / 100u);
    default:
        return 0;
    }
}

} // namespace

void CmosReset() {
    Index = 0;
    Pinned.reset();
    PcRegisterPort(0x70, nullptr, IndexWrite);
    PcRegisterPort(0x71, DataRead, nullptr);
}

void PcSetCmosTime(const DosDateTime* pinned) {
    if (pinned)
        Pinned = *pinned;
    else
        Pinned.reset();
}
