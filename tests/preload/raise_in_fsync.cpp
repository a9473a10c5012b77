// Preloaded into a program under test (LD_PRELOAD): the first fsync raises the signal whose
// number RAISE_IN_FSYNC holds, then goes on as usual. A save thus meets the signal halfway,
// its new file written but not yet in place.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>

namespace {

using Fsync = int (*)(int);
Fsync NextFsync = nullptr; // the C library's, looked up at the first call
bool Raised = false;

} // namespace

extern "C" int fsync(int fd) {
    if (NextFsync == nullptr)
        NextFsync = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (const char* number = std::getenv("RAISE_IN_FSYNC"); number != nullptr && !Raised) {
        Raised = true;
        std::raise(std::atoi(number));
    }
    return NextFsync(fd);
}
