/*
 * Defines the credits as one zero-terminated string; the header's extern declaration gives this
 * const array external linkage.
 */
#include "demo/credits.h"

const char DemoCredits[] = "Teki: Koodi: Nuha-Kalle\r\n"
                           "     Musa: Nuha-Kalle\r\n"
                           "       Taide: Pirpana!\r\n"
                           "              Nuha-Kalle\r\n"
                           "\r\n"
                           "     Ilmapula Est\x84\x84 minut!";
