#include "process/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

bool OutputTold = false;
bool ErrorTold = false;

// Whether everything written to stream has gone out; the reason in why when not. A write that
// failed earlier left only the stream's error mark, not its reason.
bool Flushed(std::FILE* stream, const char*& why) {
    errno = 0;
    if (std::fflush(stream) != 0) {
        why = errno != 0 ? std::strerror(errno) : "a write failed";
        return false;
    }
    why = "some of what was written was lost";
    return std::ferror(stream) == 0;
}

} // namespace

void WatchStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool StandardOutputWritten(const char* program) {
    const char* why = nullptr;
    if (Flushed(stdout, why))
        return true;
    if (!OutputTold)
        std::fprintf(stderr, "%s: standard output: %s\n", program, why);
    OutputTold = true;
    return false;
}

int StandardStreamsStatus(const char* program, int status) {
    const bool output = StandardOutputWritten(program);
    const char* why = nullptr;
    bool error = Flushed(stderr, why);
    if (!error && !ErrorTold && output) {
        std::fprintf(stdout, "%s: standard error: %s\n", program, why);
        std::fflush(stdout);
    }
    ErrorTold |= !error;
    return output && error ? status : status == 0 ? 1 : status;
}
