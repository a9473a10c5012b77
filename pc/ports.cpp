// The I/O port space: 65,536 byte ports. Each device registers the ports it decodes; a port
// that nobody decodes reads 0xFF (a floating bus) and ignores writes. Tests may record every
// write, in order.
#include "pc/devices.h"

#include <array>

namespace {

struct Port {
    PortRead In = nullptr;
    PortWrite Out = nullptr;
};

// Static storage, so all empty at start; a reset empties only the ports registered since, as
// clearing the whole 1 MiB table would cost every run for nothing.
std::array<Port, 65536> Ports;
std::vector<word> Registered;
std::vector<PortWriteRecord>* Log = nullptr;

} // namespace

void PortsReset() {
    for (const word port : Registered)
        Ports[port] = Port{};
    Registered.clear();
    Log = nullptr;
}

void PcRegisterPort(word port, PortRead in, PortWrite out) {
    Ports[port] = Port{in, out};
    Registered.push_back(port);
}

void PcRecordPortWrites(std::vector<PortWriteRecord>* log) {
    Log = log;
}

byte inp(word port) {
    const Port& p = Ports[port];
    return p.In ? p.In(port) : 0xFF;
}

void outp(word port, byte value) {
    if (Log)
        Log->push_back(PortWriteRecord{port, value});
    const Port& p = Ports[port];
    if (p.Out)
        p.Out(port, value);
}
