// Channel 0 of the interval timer, which drives interrupt line 0.
// Port 0x43 takes the control byte; for channel 0 (bits 7-6 = 0) it restarts the low/high
// byte sequence of port 0x40 (the demo's 0x36: low byte then high byte, mode 3, binary).
// Port 0x40 takes the reload value, low byte first; writing the high byte makes it take
// effect and restarts the counter. A reload of 0 means 65,536. The channel raises line 0
// once every reload pulses. In mode 3 the counter steps down by 2 per pulse from the reload
// value and reloads twice a period: after (reload + 1) / 2 pulses and again at the period's
// end. Channels 1 and 2 and reading the counter back are not modelled.
// Power-on: reload 65,536, 18.2 interrupts a second.
#include "pc/devices.h"

namespace {

PitChannel Channel{0, 65536, 0};
PcEventId NextInterrupt = 0;
bool HighByteNext = false;
byte LowByte = 0;

void Expire(void*) {
    PcRaiseIrq(0);
    Ticks periods = (PcNow() - Channel.Start) / Channel.Reload + 1;
    NextInterrupt = PcSchedule(Channel.Start + periods * Channel.Reload, Expire, nullptr);
}

void Restart(std::uint32_t reload) {
    PcCancel(NextInterrupt);
    Channel.Start = PcNow();
    Channel.Reload = reload;
    ++Channel.Generation;
    NextInterrupt = PcSchedule(Channel.Start + reload, Expire, nullptr);
}

void ControlWrite(word, byte value) {
    if ((value & 0xC0) == 0)
        HighByteNext = false;
}

void DataWrite(word, byte value) {
    if (!HighByteNext) {
        LowByte = value;
        HighByteNext = true;
        return;
    }
    HighByteNext = false;
    std::uint32_t reload = static_cast<std::uint32_t>(LowByte | value << 8);
    Restart(reload == 0 ? 65536 : reload);
}

} // namespace

void PitReset() {
    Channel = PitChannel{0, 65536, 0};
    HighByteNext = false;
    LowByte = 0;
    NextInterrupt = PcSchedule(Channel.Reload, Expire, nullptr);
    PcRegisterPort(0x40, nullptr, DataWrite);
    PcRegisterPort(0x43, nullptr, ControlWrite);
}

PitChannel PitChannel0() {
    return Channel;
}
