#include "host/portable/command_names.h"

#include <cstdlib>

namespace {

// The launcher's name from TAV_LAUNCHER; empty when the program was run directly.
std::string Launcher() {
    const char* name = std::getenv("TAV_LAUNCHER");
    return name != nullptr ? name : "";
}

} // namespace

std::string DemoCommand() {
    const std::string launcher = Launcher();
    return launcher.empty() ? "demo" : launcher;
}

std::string SetupCommand() {
    const std::string launcher = Launcher();
    return launcher.empty() ? "setuppi" : launcher + " setup";
}
