#include "host/setuppi_host.h"

#include "host/terminal.h"
#include "host/text_window.h"
#include "host/virtual/keys_stdin.h"
#include "process/stop_signals.h"

#include <unistd.h>

// setuppi's desktop fills rows 3 to 23 with its shade alone and its tallest menus reach down
// to row 16, so row 23 is left out where the terminal has 24 rows.
constexpr int SpareRow = 23;

std::unique_ptr<Host> OpenSetuppiHost(bool window, std::string& error) {
    CatchStopSignals();
    if (window)
        return OpenTextWindowHost("Sound setup", error);
    if (isatty(STDIN_FILENO))
        return OpenTerminalHost(SpareRow, error);
    return OpenStdinKeysHost(STDIN_FILENO);
}
