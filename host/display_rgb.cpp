/*
 * Looks each pixel up in the live DAC and widens its three components on the spot, with no table
 * built first.
 */
#include "host/display_rgb.h"

#include "pc/pc.h"

#include <cstring>

void DisplayToRgb(std::uint8_t* rgb) {
    const std::size_t size = std::size_t{DisplayWidth} * DisplayHeight;
    if (BiosVideoMode() != 0x13) {
        std::memset(rgb, 0, size * 3);
        return;
    }
    const byte* frame = MK_FP(0xA000, 0);
    const byte* dac = PcDac();
    for (std::size_t i = 0; i < size; i++) {
        const byte* entry = dac + 3 * frame[i];
        // The mask keeps the sum in range: 63 gives 255, 32 gives 129.
        for (int c = 0; c < 3; c++)
            rgb[3 * i + c] = static_cast<std::uint8_t>((entry[c] & 63) * 255 / 63);
    }
}
