// The period table, the note-to-period rule and the finetune rates.
#include "music/player_internal.h"

namespace {

// Periods of notes 1-96 at the reference rate 8363 Hz: octave 0 C first.
const word PeriodTable[96] = {
    6848, 6464, 6096, 5760, 5424, 5120, 4832, 4560, 4304, 4064, 3840, 3624, //
    3424, 3232, 3048, 2880, 2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812, //
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960,  906,  //
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480,  453,  //
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240,  226,  //
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,  //
    107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,   56,   //
    53,   50,   47,   45,   42,   40,   37,   35,   33,   31,   30,   28,
};

} // namespace

// 8363 * 2^(f / 96), f = y for y up to 7 and y - 16 above: eighths of a semitone.
const std::uint16_t DSMFinetuneRate[16] = {8363, 8424, 8485, 8546, 8608, 8670, 8733, 8797,
                                           7894, 7951, 8008, 8066, 8125, 8184, 8243, 8303};

word DSMNotePeriod(int n, std::uint32_t rate) {
    if (n < 1 || n > 96)
        return 0;
    const std::uint64_t Scaled = std::uint64_t{PeriodTable[n - 1]} * 8363;
    // A rate of 0, or one so low that the quotient needs more than 16 bits, gives no period:
    // the voice keeps the pitch it has.
    if (Scaled >= std::uint64_t{rate} * 65536)
        return 0;
    std::uint64_t p = Scaled / rate;
    if (p < DSMMinPeriod)
        p = DSMMinPeriod;
    if (p > DSMMaxPeriod)
        p = DSMMaxPeriod;
    return static_cast<word>(p);
}
