// Preloaded into a program under test (LD_PRELOAD): the first fsync raises the signal whose
// number RAISE_IN_FSYNC holds, then goes on as usual. A save thus meets the signal halfway,
// its new file written but not yet in place.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    static bool raised = false;
    if (const char* number = std::getenv("RAISE_IN_FSYNC"); number != nullptr && !raised) {
        raised = true;
        std::raise(std::atoi(number));
    }
    return next(fd);
}
