// dsmplay: plays, renders and describes DSMF music modules with the demo's sound kit.
#include "host/headless.h"
#include "music/kit.h"
#include "music/status_text.h"
#include "tools/dsmplay/info.h"
#include "tools/dsmplay/options.h"
#include "tools/dsmplay/play.h"
#include "tools/dsmplay/timeline.h"

#include <cstdio>

namespace {

// Loads the module on the silent device (the kit started on a headless PC): what --info and
// --timeline look at, and the check that a module loads before any sound card starts. Prints
// why a load failed and returns null.
DSM* LoadSilently(const Options& o, HeadlessHost& host) {
    PcPowerOn(host);
    DSMCard card{};
    if (DSMInit(&card) != 0) {
        std::fprintf(stderr, "dsmplay: the sound kit does not start\n");
        return nullptr;
    }
    DSM* module = DSMLoad(o.File.c_str(), 0);
    if (module == nullptr) {
        std::fprintf(stderr, "dsmplay: %s: %s (status %d)\n", o.File.c_str(),
                     DSMStatusText(DSMStatus), DSMStatus);
        DSMDone();
    }
    return module;
}

void Unload(DSM* module) {
    DSMFree(module);
    DSMDone();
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
    HeadlessHost host;
    DSM* module = LoadSilently(o, host);
    if (module == nullptr)
        return 1;
    if (o.Info || o.Timeline) {
        if (o.Info)
            PrintInfo(*module, stdout);
        else
            WriteTimeline(module, o.Seconds, stdout);
        Unload(module);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    Unload(module);
    DSMCard card;
    if (!CardFromOptions(o, card, error)) {
        std::fprintf(stderr, "dsmplay: %s\n", error.c_str());
        return 1;
    }
    return PlayModule(o, card);
}
