// dsmplay: plays, renders and describes DSMF music modules with the demo's sound kit.
#include "host/sound/headless.h"
#include "music/kit.h"
#include "music/status_text.h"
#include "tools/dsmplay/card_options.h"
#include "tools/dsmplay/info.h"
#include "tools/dsmplay/options.h"
#include "tools/dsmplay/pattern_rows.h"
#include "tools/dsmplay/play.h"
#include "tools/dsmplay/render.h"
#include "tools/dsmplay/song_map.h"
#include "tools/dsmplay/source.h"
#include "tools/dsmplay/timeline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Loads the module on the silent device (the kit started on a headless PC): what --info and
// --timeline look at, and the check that a module loads before any sound card starts. Prints
// why a load failed and returns null.
DSM* LoadSilently(const ModuleFile& file, HeadlessHost& host) {
    PcPowerOn(host);
    DSMCard card{};
    if (DSMInit(&card) != 0) {
        std::fprintf(stderr, "dsmplay: the sound kit does not start\n");
        return nullptr;
    }
    DSM* module = LoadModule(file);
    if (module == nullptr) {
        std::fprintf(stderr, "dsmplay: %s: %s (status %d)\n", file.Name.c_str(),
                     DSMDescribeFailure(file.Bytes.data(), file.Bytes.size(), DSMStatus).c_str(),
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

bool Read(const std::string& name, ModuleFile& file) {
    std::string error;
    if (ReadModuleFile(name, file, error))
        return true;
    std::fprintf(stderr, "dsmplay: %s: cannot open the file: %s (status %d)\n", name.c_str(),
                 error.c_str(), DSMErrOpen);
    return false;
}

// Reads and walks a module silently for playing or rendering: its map, title and channels.
bool Prepare(const ModuleFile& file, Tune& t) {
    HeadlessHost host;
    DSM* module = LoadSilently(file, host);
    if (module == nullptr)
        return false;
    t.File = &file;
    t.Map = MapSong(module);
    t.Title = SongTitle(*module);
    t.Channels = module->Song.NumChannels;
    Unload(module);
    return true;
}

int Describe(const Options& o) {
    int status = 0;
    for (std::size_t k = 0; k < o.Files.size(); ++k) {
        ModuleFile file;
        HeadlessHost host;
        DSM* module = Read(o.Files[k], file) ? LoadSilently(file, host) : nullptr;
        if (module == nullptr) {
            status = 1;
            continue;
        }
        if (o.Files.size() > 1)
            std::printf("%s==> %s <==\n", k > 0 ? "\n" : "", file.Name.c_str());
        if (o.Info)
            PrintInfo(*module, stdout);
        if (o.Patterns)
            PrintPatterns(*module, stdout);
        if (o.Timeline)
            WriteTimeline(module, o.Seconds, stdout);
        Unload(module);
        if (!OutputWritten())
            return 1;
    }
    return status;
}

// --out renders the one module; --render each to a file named after it, going on past a
// module that fails, and stopping at a signal.
int RenderAll(const Options& o, const DSMCard& card) {
    if (card.CardID == 0 || card.CardID > 5) {
        std::fprintf(stderr, "dsmplay: rendering needs a sound card that plays (1 to 5)\n");
        return 1;
    }
    int status = 0;
    for (const std::string& name : o.Files) {
        ModuleFile file;
        Tune tune;
        if (!Read(name, file) || !Prepare(file, tune)) {
            status = 1;
            continue;
        }
        const std::string target = o.Render ? RenderTarget(o, name) : o.Out;
        const int done = RenderModule(o, file, tune.Map, tune.Title, card, target);
        if (done > 1)
            return done;
        // --out says so too on a terminal, where a person waits for it (not into a stream).
        const bool told =
            o.Render || (isatty(STDERR_FILENO) == 1 && target != "-" && target != "/dev/null");
        if (done != 0)
            status = 1;
        else if (told && !o.Quiet)
            std::fprintf(stderr, "dsmplay: %s: wrote %s\n", name.c_str(), target.c_str());
    }
    return status;
}

// Plays the modules in order; n and p move through the list, p on the first file plays it
// again. A file that cannot be played is passed in the direction of travel. Standard input is
// read once and kept for going back.
int PlayAll(const Options& o, const DSMCard& card) {
    int status = 0;
    Listening listening;
    listening.Muted = o.Muted;
    listening.Pattern = o.Pattern;
    ModuleFile input;
    bool inputRead = false;
    const auto count = static_cast<std::ptrdiff_t>(o.Files.size());
    std::ptrdiff_t k = 0, step = 1;
    const auto pass = [&] {
        status = 1;
        k += step;
        if (k < 0) { // the first file failed on the way back: on from the second
            k = 1;
            step = 1;
        }
    };
    while (k < count) {
        const std::string& name = o.Files[static_cast<std::size_t>(k)];
        ModuleFile onDisk;
        ModuleFile& file = name == "-" ? input : onDisk;
        if (name != "-" || !inputRead) {
            inputRead |= name == "-";
            if (!Read(name, file)) {
                pass();
                continue;
            }
        }
        Tune tune;
        if (!Prepare(file, tune)) {
            pass();
            continue;
        }
        tune.Number = static_cast<std::size_t>(k) + 1;
        tune.Count = o.Files.size();
        int signal = 0;
        const PlayEnd end = PlayModule(o, tune, card, listening, signal);
        if (signal != 0)
            return 128 + signal;
        if (end == PlayEnd::Quit)
            return status;
        if (end == PlayEnd::NoCard)
            return 1;
        if (end == PlayEnd::Failed)
            status = 1;
        step = end == PlayEnd::Previous ? -1 : 1;
        k = end == PlayEnd::Previous ? std::max<std::ptrdiff_t>(k - 1, 0) : k + 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "dsmplay: %s; try dsmplay --help\n", error.c_str());
        return 2;
    }
    if (o.Help || o.Version) {
        std::fputs(o.Help ? Usage : "dsmplay " TAV_VERSION "\n", stdout);
        return OutputWritten() ? 0 : 1;
    }
    if (o.Info || o.Timeline)
        return Describe(o);
    DSMCard card{};
    if (!CardFromOptions(o, card, error)) {
        std::fprintf(stderr, "dsmplay: %s\n", error.c_str());
        return 1;
    }
    if (!o.Out.empty() || o.Render)
        return RenderAll(o, card);
    return PlayAll(o, card);
}
