/*
 * Sends a string to standard output, converted to the locale's encoding only when that is a
 * terminal.
 */
#include "host/print_cp437.h"

#include "host/portable/terminal_cp437.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <unistd.h>

std::string TerminalText(const char* text) {
    std::string shown = Cp437ToLocale(text);
    if (shown.empty() || shown.back() != '\n')
        shown += '\n';
    return shown;
}

void PrintCp437(const char* text) {
    if (isatty(STDOUT_FILENO)) {
        // Set before the conversion, since a program starts in the "C" locale.
        std::setlocale(LC_CTYPE, "");
        std::fputs(TerminalText(text).c_str(), stdout);
    } else {
        std::fwrite(text, 1, std::strlen(text), stdout);
    }
    std::fflush(stdout);
}
