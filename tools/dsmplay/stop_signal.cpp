/*
 * Keeps the first stop signal in Caught for the run to poll; later ones do not replace it.
 */
#include "tools/dsmplay/stop_signal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t Caught = 0;
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int Number) {
    if (Caught == 0)
        Caught = Number;
}

void Install(void (*Handler)(int)) {
    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    for (const int s : Signals)
        sigaction(s, &action, nullptr);
}

} // namespace

void CatchStopSignals() {
    // Cleared before the handlers go in, so a signal that follows at once is kept.
    Caught = 0;
    Install(OnSignal);
}

void ReleaseStopSignals() {
    Install(SIG_DFL);
}

int StopSignal() {
    return Caught;
}
