#include "demo/run_credits.h"

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <unistd.h>

const char DemoCredits[] = "Teki: Koodi: Nuha-Kalle\r\n"
                           "     Musa: Nuha-Kalle\r\n"
                           "       Taide: Pirpana!\r\n"
                           "              Nuha-Kalle\r\n"
                           "\r\n"
                           "     Ilmapula Est\x84\x84 minut!";

std::string CreditsForTerminal() {
    std::string out;
    std::mbstate_t state{};
    for (const char* c = DemoCredits; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) != 0x84) {
            out += *c;
            continue;
        }
        char buffer[MB_LEN_MAX];
        const std::size_t n = std::wcrtomb(buffer, L'\u00e4', &state);
        if (n == static_cast<std::size_t>(-1))
            out += 'a';
        else
            out.append(buffer, n);
    }
    return out;
}

void PrintCredits() {
    if (isatty(STDOUT_FILENO)) {
        std::setlocale(LC_CTYPE, "");
        std::fputs(CreditsForTerminal().c_str(), stdout);
    } else {
        std::fwrite(DemoCredits, 1, std::strlen(DemoCredits), stdout);
    }
    std::fflush(stdout);
}
