// dsmplay: plays, renders and describes DSMF music modules with the demo's sound kit.
#include "host/headless.h"
#include "music/kit.h"
#include "music/status_text.h"
#include "tools/dsmplay/info.h"
#include "tools/dsmplay/options.h"
#include "tools/dsmplay/play.h"
#include "tools/dsmplay/render.h"
#include "tools/dsmplay/song_map.h"
#include "tools/dsmplay/source.h"
#include "tools/dsmplay/timeline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Loads the module on the silent device (the kit started on a headless PC): what --info and
// --timeline look at, and the check that a module loads before any sound card starts. Prints
// why a load failed and returns null.
DSM* LoadSilently(const ModuleFile& File, HeadlessHost& host) {
    PcPowerOn(host);
    DSMCard card{};
    if (DSMInit(&card) != 0) {
        std::fprintf(stderr, "dsmplay: the sound kit does not start\n");
        return nullptr;
    }
    DSM* module = LoadModule(File);
    if (module == nullptr) {
        std::fprintf(stderr, "dsmplay: %s: %s (status %d)\n", File.Name.c_str(),
                     DSMDescribeFailure(File.Bytes.data(), File.Bytes.size(), DSMStatus).c_str(),
                     DSMStatus);
        DSMDone();
    }
    return module;
}

void Unload(DSM* module) {
    DSMFree(module);
    DSMDone();
}

// Standard output's state after a description: every write must have reached it.
bool OutputWritten() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return true;
    std::fprintf(stderr, "dsmplay: standard output: %s\n", std::strerror(errno));
    return false;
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
        return OutputWritten() ? 0 : 1;
    }
    const bool describing = o.Info || o.Timeline;
    DSMCard card{};
    if (!describing && !CardFromOptions(o, card, error)) {
        std::fprintf(stderr, "dsmplay: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    for (std::size_t k = 0; k < o.Files.size(); ++k) {
        ModuleFile file;
        if (!ReadModuleFile(o.Files[k], file, error)) {
            std::fprintf(stderr, "dsmplay: %s: cannot open the file: %s (status %d)\n",
                         o.Files[k].c_str(), error.c_str(), DSMErrOpen);
            status = 1;
            continue;
        }
        HeadlessHost host;
        DSM* module = LoadSilently(file, host);
        if (module == nullptr) {
            status = 1;
            continue;
        }
        if (describing) {
            if (o.Files.size() > 1)
                std::printf("%s==> %s <==\n", k > 0 ? "\n" : "", file.Name.c_str());
            if (o.Info)
                PrintInfo(*module, stdout);
            else
                WriteTimeline(module, o.Seconds, stdout);
            Unload(module);
            if (!OutputWritten())
                return 1;
            continue;
        }
        const SongMap map = MapSong(module);
        Unload(module);
        if (!o.Wav.empty())
            return RenderModule(o, file, map, card);
        int signal = 0;
        const PlayEnd end = PlayModule(o, file, map, card, signal);
        if (signal != 0)
            return 128 + signal;
        if (end == PlayEnd::Quit)
            return status;
        if (end == PlayEnd::NoCard)
            return 1;
        if (end == PlayEnd::Failed)
            status = 1;
    }
    return status;
}
