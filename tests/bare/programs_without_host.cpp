// Both programs on a PC whose host shows nothing and has no sound: proof that they link
// without the host layer. Runs the demo when given "demo", the setup program otherwise
// (every key is Esc).
#include "demo/demo.h"
#include "pc/bios_keys.h"
#include "pc/host.h"
#include "setuppi/setup.h"

#include <cstring>

namespace {

struct BareHost : Host {
    TimeMode Mode() const override { return TimeMode::Virtual; }
    bool PollKey(word& key) override {
        key = BiosKeyEsc;
        return true;
    }
};

// The PC's host outlives main: a reader that cannot open its file ends the process from
// within the demo.
BareHost TheHost;

} // namespace

int main(int argc, char** argv) {
    PcPowerOn(TheHost);
    if (argc > 1 && std::strcmp(argv[1], "demo") == 0) {
        DemoHooks hooks;
        return RunDemo({}, hooks);
    }
    RunSetup();
    return 0;
}
