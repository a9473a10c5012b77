// dsmplay: plays, renders and describes DSMF music modules with the demo's sound kit.
#include "host/headless.h"
#include "music/kit.h"
#include "tools/dsmplay/info.h"
#include "tools/dsmplay/options.h"
#include "tools/dsmplay/play.h"
#include "tools/dsmplay/status.h"
#include "tools/dsmplay/timeline.h"

#include <cstdio>

namespace {

// --info and --timeline: the module loaded on the silent device, looked at without sound.
int Describe(const Options& o) {
    HeadlessHost host;
    PcPowerOn(host);
    DSMCard card{};
    if (DSMInit(&card) != 0) {
        std::fprintf(stderr, "dsmplay: the sound kit does not start\n");
        return 1;
    }
    DSM* module = DSMLoad(o.File.c_str(), 0);
    if (module == nullptr) {
        std::fprintf(stderr, "dsmplay: %s: %s (status %d)\n", o.File.c_str(),
                     LoadFailureReason(DSMStatus), DSMStatus);
        DSMDone();
        return 1;
    }
    if (o.Info)
        PrintInfo(*module, stdout);
    else
        WriteTimeline(module, o.Seconds, stdout);
    DSMFree(module);
    DSMDone();
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "dsmplay: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    if (o.Help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (o.Info || o.Timeline)
        return Describe(o);
    DSMCard card;
    if (!CardFromOptions(o, card, error)) {
        std::fprintf(stderr, "dsmplay: %s\n", error.c_str());
        return 1;
    }
    return PlayModule(o, card);
}
