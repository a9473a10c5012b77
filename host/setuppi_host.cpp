#include "host/setuppi_host.h"

#include "host/terminal.h"
#include "host/virtual/keys_stdin.h"

#include <unistd.h>

std::unique_ptr<Host> OpenSetuppiHost(std::string& error) {
    if (isatty(STDIN_FILENO))
        return OpenTerminalHost(error);
    return OpenStdinKeysHost(STDIN_FILENO);
}
