/*
 * Keeps the credits as one code page 437 byte string and converts it only when standard output is
 * a terminal.
 */
#include "demo/run_credits.h"

#include "host/terminal_cp437.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <unistd.h>

const char DemoCredits[] = "Teki: Koodi: Nuha-Kalle\r\n"
                           "     Musa: Nuha-Kalle\r\n"
                           "       Taide: Pirpana!\r\n"
                           "              Nuha-Kalle\r\n"
                           "\r\n"
                           "     Ilmapula Est\x84\x84 minut!";

std::string CreditsForTerminal() {
    return Cp437ToLocale(DemoCredits);
}

void PrintCredits() {
    if (isatty(STDOUT_FILENO)) {
        // A C program starts in the "C" locale, so the user's character set has to be selected
        // before the conversion below.
        std::setlocale(LC_CTYPE, "");
        std::fputs(CreditsForTerminal().c_str(), stdout);
    } else {
        std::fwrite(DemoCredits, 1, std::strlen(DemoCredits), stdout);
    }
    std::fflush(stdout);
}
