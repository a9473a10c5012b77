#include "demo/exit.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*ExitHandler)() = nullptr;
}

void DemoSetExitHandler(void (*handler)()) {
    ExitHandler = handler;
}

void DemoExit(int status) {
    std::fflush(stdout);
    void (*handler)() = ExitHandler;
    ExitHandler = nullptr; // once only, even if the handler itself ends up here again
    if (handler != nullptr) {
        handler();
    }
    std::exit(status);
}
