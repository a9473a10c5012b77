#include "demo/screen.h"

#include "pc/pc.h"

#include <cstring>

namespace {
byte Puhver[FrameBytes];
}

byte* const PuhverPtr = Puhver;

// MK_FP only works out an address in the PC's memory block, so this is safe to set while
// the program loads, whatever the order of the other files' data.
byte* const VideoPtr = MK_FP(0xA000, 0);

void Set256() {
    BiosSetMode(0x13);
}

namespace {
void ClearWords(byte* frame) {
    const word zero = 0;
    for (int i = 0; i < FrameBytes / 2; ++i) {
        std::memcpy(frame + 2 * i, &zero, sizeof zero);
    }
}
} // namespace

void ClrMemo() {
    ClearWords(VideoPtr);
}

void ClrMemox() {
    ClearWords(PuhverPtr);
}

void ClrMem() {
    byte* screen = VideoPtr;
    for (int i = 0; i < FrameBytes; ++i) {
        PuhverPtr[i] = 0;
        screen[i] = 0;
    }
}

void RunkkaaMemorya() {
    byte* screen = VideoPtr;
    for (int i = 0; i < FrameBytes; ++i) {
        screen[i] = PuhverPtr[i];
    }
}

void PutPixel(std::int16_t x, std::int16_t y, std::int16_t col) {
    // Quirk: a 16-bit offset, so a pixel past a row's end lands on the next row.
    const word off = static_cast<word>(static_cast<word>(y) * 320u + static_cast<word>(x));
    StoreFramePixel(PuhverPtr, off, static_cast<byte>(col));
}
