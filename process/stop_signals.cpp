/*
 * Turns signals into state that ordinary code reads later: the handler keeps the first number and
 * a running count, and puts a byte in a pipe whose read end can be polled. Emptying the pipe
 * leaves number and count alone. The pipe has to be open before a handler is installed, since the
 * handler skips the byte when there is none.
 */
#include "process/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t Caught = 0;
volatile std::sig_atomic_t Count = 0;
volatile std::sig_atomic_t Resumed = -1; // the terminal that a stop signal lets write again
int Wake[2] = {-1, -1};                  // a pipe: the handler writes, pollers read

} // namespace

void OpenStopSignalFd() {
    if (Wake[0] < 0 && pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0)
        Wake[0] = Wake[1] = -1;
}

void NoteStopSignal(int number) {
    if (Caught == 0) {
        Caught = number;
    }
    Count = Count + 1;
    // tcflow and write may set errno, which the interrupted code may be about to read, so both
    // exits put it back.
    const int saved = errno;
    if (Resumed >= 0)
        tcflow(Resumed, TCOON); // safe in a handler
    if (Wake[1] < 0) {
        errno = saved;
        return;
    }
    const char one = 1;
    [[maybe_unused]] const ssize_t n = write(Wake[1], &one, 1); // full: readable already
    errno = saved;
}

void CatchStopSignals() {
    IgnoreFileSizeSignal();
    OpenStopSignalFd();
    // Without the pipe no handler goes in, and the four signals keep the action they had.
    if (Wake[0] < 0)
        return;
    CatchUnlessIgnored({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, NoteStopSignal, 0);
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

int StopSignalCount() {
    return Count;
}

void RearmStopSignalFd() {
    char drained[64];
    // The read end does not block, so an empty pipe gives -1 and ends the loop; 100 waiting bytes
    // take two reads, 64 and 36.
    while (Wake[0] >= 0 && read(Wake[0], drained, sizeof drained) > 0) {
    }
}

void ResumeOutputOnStop(int fd) {
    Resumed = fd;
}
