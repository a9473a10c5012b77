/*
 * Turns a stop signal into state the program can look at. The handler keeps the first signal's
 * number and writes a byte to a non-blocking pipe, whose read end pollers watch. The pipe is made
 * before the handlers go in, so they have a descriptor to write to.
 */
#include "process/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t Caught = 0;
int Wake[2] = {-1, -1}; // a pipe: the handler writes, pollers read

void OnStopSignal(int number) {
    if (Caught == 0) {
        Caught = number;
    }
    // write may change errno, which the interrupted code may be about to test.
    const int saved = errno;
    const char one = 1;
    [[maybe_unused]] const ssize_t n = write(Wake[1], &one, 1); // full: readable already
    errno = saved;
}

} // namespace

void CatchStopSignals() {
    IgnoreFileSizeSignal();
    if (Wake[0] < 0 && pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Wake[0] = Wake[1] = -1;
        return;
    }
    CatchUnlessIgnored({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, OnStopSignal, 0);
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void CatchUnlessIgnored(std::initializer_list<int> signals, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (const int number : signals) {
        struct sigaction old {};
        // With a null action the first call only reads the disposition, so an ignored signal stays
        // ignored.
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
            sigaction(number, &action, nullptr);
        }
    }
}

int StopSignal() {
    return Caught;
}

int StopSignalFd() {
    return Wake[0];
}
