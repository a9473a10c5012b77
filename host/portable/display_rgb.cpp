#include "host/portable/display_rgb.h"

#include "pc/pc.h"

#include <cstring>

void DacToRgb(const byte* dac, std::uint8_t* rgb) {
    for (int i = 0; i < 768; i++)
        rgb[i] = static_cast<std::uint8_t>((dac[i] & 63) * 255 / 63);
}

void DisplayToRgb(std::uint8_t* rgb) {
    const std::size_t size = std::size_t{DisplayWidth} * DisplayHeight;
    if (BiosVideoMode() != 0x13) {
        std::memset(rgb, 0, size * 3);
        return;
    }
    std::uint8_t table[768];
    DacToRgb(PcDac(), table);
    const byte* frame = MK_FP(0xA000, 0);
    for (std::size_t i = 0; i < size; i++)
        std::memcpy(rgb + 3 * i, table + 3 * frame[i], 3);
}
