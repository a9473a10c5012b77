/*
 * Reads the emulated screen memory and DAC directly, either to make RGB pixels or to keep and
 * compare a raw snapshot. DisplaySnapshot and DisplayMatches share one layout, with the mode in
 * byte 0, and must change together.
 */
#include "host/portable/display_rgb.h"

#include "host/portable/text_console.h"
#include "pc/pc.h"

#include <cstring>

namespace {

// Loads through memcpy because the addresses need not be aligned: a snapshot's frame begins at
// offset 1. Bytes left over after the last group of eight are compared singly.
bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    for (; i < n; i++) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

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
    // Converting the palette first does the arithmetic 768 times, not 192000 times, once for each
    // component of each pixel.
    std::uint8_t table[768];
    DacToRgb(PcDac(), table);
    const byte* frame = MK_FP(0xA000, 0);
    for (std::size_t i = 0; i < size; i++)
        std::memcpy(rgb + 3 * i, table + 3 * frame[i], 3);
}

void DisplaySnapshot(std::vector<std::uint8_t>& out) {
    const byte mode = BiosVideoMode();
    if (mode == 0x13) {
        // A buffer that is passed in again keeps its capacity, so a snapshot of the same mode
        // needs no new allocation.
        out.resize(SnapshotDac + 768);
        std::memcpy(out.data() + SnapshotFrame, MK_FP(0xA000, 0), SnapshotDac - SnapshotFrame);
        std::memcpy(out.data() + SnapshotDac, PcDac(), 768);
    } else {
        // Two bytes a cell, character and attribute: 80 * 25 * 2 = 4000.
        const std::size_t cells = std::size_t{ConsoleColumns} * ConsoleRows * 2;
        out.resize(1 + cells);
        std::memcpy(out.data() + 1, MK_FP(0xB800, 0), cells);
    }
    out[0] = mode;
}

bool DisplayMatches(const std::vector<std::uint8_t>& snapshot) {
    const byte mode = BiosVideoMode();
    // An empty snapshot matches nothing, and the test for it must come before the read of byte 0.
    if (snapshot.empty() || snapshot[0] != mode)
        return false;
    if (mode == 0x13) {
        // The size is checked first, so the comparisons stay within the snapshot.
        return snapshot.size() == SnapshotDac + 768 &&
               SameBytes(snapshot.data() + SnapshotFrame, MK_FP(0xA000, 0),
                         SnapshotDac - SnapshotFrame) &&
               SameBytes(snapshot.data() + SnapshotDac, PcDac(), 768);
    }
    const std::size_t cells = std::size_t{ConsoleColumns} * ConsoleRows * 2;
    return snapshot.size() == 1 + cells && SameBytes(snapshot.data() + 1, MK_FP(0xB800, 0), cells);
}
