#include "demo/exit.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*ExitHandler)(const char* file) = nullptr;
}

void DemoSetExitHandler(void (*handler)(const char* file)) {
    ExitHandler = handler;
}

void DemoExit(const char* file) {
    std::fflush(stdout);
    void (*handler)(const char*) = ExitHandler;
    ExitHandler = nullptr; // once only, even if the handler itself ends up here again
    if (handler != nullptr) {
        handler(file);
    }
    // The original ends with status 0 here, which reports the failure as a success.
    std::exit(1);
}
