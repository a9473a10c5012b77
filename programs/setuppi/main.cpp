// setuppi: picks the sound card and its settings in a few menus and saves them to SOUND.CFG
// in the current directory. On a terminal it runs in the terminal; with keys piped into
// standard input it runs without showing anything.
#include "host/portable/command_names.h"
#include "host/print_cp437.h"
#include "host/setuppi_host.h"
#include "host/window_desktop.h"
#include "pc/pc.h"
#include "process/standard_streams.h"
#include "process/stop_signals.h"
#include "setuppi/setup.h"
#include "tav_icon.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr const char* Usage =
    "Usage: setuppi [--window | --help | --version]\n"
    "Chooses the sound card, its port, IRQ line, DMA channel and mixing rate in menus and\n"
    "saves them to SOUND.CFG in the current directory.\n"
    "  --window   the menus in a window of their own, not in the terminal; closing the\n"
    "             window backs out of every menu as Esc does, saving nothing\n"
    "  --help     this text\n"
    "  --version  the name and version\n"
    "Keys: Up and Down move the bar, Enter takes the item, Esc goes back.\n"
    "A terminal needs at least 80 columns by 24 rows and must be able to move the cursor.\n"
    "When standard input is not a terminal, keys are read from it as bytes\n"
    "(ESC [ A and ESC [ B for the arrows, CR or LF for Enter, ESC for Esc);\n"
    "the end of the input acts as Esc. Example: printf '\\e[B\\r' | setuppi\n"
    "Exit status: 0 when saved or left with Esc; 1 when SOUND.CFG could not be written (a\n"
    "SOUND.CFG without its owner's write permission is never replaced), the terminal cannot\n"
    "be used or the window cannot open; 2 for an unknown argument; 128 + the signal's number\n"
    "when INT, TERM, HUP or QUIT ended it (Ctrl+C: 130).\n"
    "A signal backs out of the menus without saving; one that comes while SOUND.CFG is being\n"
    "written waits until the file is whole.\n";

int Run(bool window) {
    SetupOutcome outcome = SetupOutcome::Aborted;
    {
        std::string error;
        std::unique_ptr<Host> host = OpenSetuppiHost(window, error);
        if (host == nullptr) {
            std::fprintf(stderr, "%s: %s\n", SetupCommand().c_str(), error.c_str());
            return 1;
        }
        PcPowerOn(*host);
        outcome = RunSetup();
    }
    PrintCp437(SetupMessage(outcome));
    // A stop signal backed the program out of its menus, or came while SOUND.CFG was being
    // replaced and waited for it; the message has told what became of the file.
    if (const int signal = StopSignal(); signal != 0) {
        std::fprintf(stderr, "%s: ended by signal %d (%s)\n", SetupCommand().c_str(), signal,
                     strsignal(signal));
        return 128 + signal;
    }
    // A save that failed is not a success, whatever the message's wording.
    return outcome == SetupOutcome::SaveFailed ? 1 : 0;
}

int Start(int argc, char** argv) {
    bool window = false;
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0 && argc == 2) {
        window = true;
    } else if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("%s %s\n", SetupCommand().c_str(), TAV_VERSION);
            return 0;
        }
        const std::string name = SetupCommand();
        std::fprintf(stderr, "%s: unexpected argument '%s' (it takes none; see %s --help)\n",
                     name.c_str(), argv[1], name.c_str());
        return 2;
    }
    std::setlocale(LC_ALL, "");
    UseWindowIcon(TavIconRgb, TavIconSize);
    try {
        return Run(window);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", SetupCommand().c_str(), e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    WatchStandardStreams();
    return StandardStreamsStatus("setuppi", Start(argc, argv));
}
