#include "host/window_desktop.h"

#include <cstdarg>
#include <dlfcn.h>

namespace {

void QuietLog(const char*, va_list) {}

} // namespace

void QuietWaylandProbe() {
    // The library SDL loads later is this one, already in the process.
    void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (wayland == nullptr)
        return;
    using Handler = void (*)(const char*, va_list);
    auto setHandler =
        reinterpret_cast<void (*)(Handler)>(dlsym(wayland, "wl_log_set_handler_client"));
    if (setHandler != nullptr)
        setHandler(QuietLog);
}
