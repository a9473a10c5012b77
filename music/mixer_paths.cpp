// The choice of the mixer's set of loops, made once as the program starts.
#include "music/mixer_kernels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const MixKernels* const Known[] = {
#if defined(DSM_MIX_X86)
    &MixAvx2,
    &MixSse2,
#endif
    &MixPlain,
};

bool Runs([[maybe_unused]] const MixKernels& k) {
#if defined(DSM_MIX_X86)
    if (&k == &MixAvx2)
        return MixHasAvx2();
#endif
    return true; // SSE2 is part of x86-64; plain code runs anywhere
}

// The paths this processor runs, in Known's order.
struct Here {
    const MixKernels* Paths[sizeof Known / sizeof Known[0]];
    std::size_t Count = 0;

    Here() {
        for (const MixKernels* k : Known)
            if (Runs(*k))
                Paths[Count++] = k;
    }
};

const Here& PathsHere() {
    static const Here here;
    return here;
}

[[noreturn]] void Refuse(const char* name, const char* why) {
    std::string names;
    for (std::size_t i = 0; i < PathsHere().Count; ++i)
        names += std::string(i == 0 ? "" : ", ") + PathsHere().Paths[i]->Name;
    std::fprintf(stderr, "DSM_MIX=%s: %s (paths here: %s)\n", name, why, names.c_str());
    std::exit(2);
}

const MixKernels& Choose() {
    const char* name = std::getenv("DSM_MIX");
    if (name == nullptr || *name == '\0')
        return *PathsHere().Paths[0];
    for (const MixKernels* k : Known) {
        if (std::strcmp(k->Name, name) != 0)
            continue;
        if (!Runs(*k))
            Refuse(name, "this processor cannot run that mixer path");
        return *k;
    }
    Refuse(name, "no such mixer path");
}

// Chosen before main, so that a refusal comes before anything has started.
[[maybe_unused]] const MixKernels& AtStart = MixKernelsInUse();

} // namespace

const MixKernels& MixKernelsInUse() {
    static const MixKernels& chosen = Choose();
    return chosen;
}

MixPathList MixPathsHere() {
    return {PathsHere().Paths, PathsHere().Count};
}
