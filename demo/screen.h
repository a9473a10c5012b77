// The two frames of the demo: the screen in the 320x200 mode with 256 colours, and the
// off-screen buffer of the same shape. Pixel (x, y) is byte y * 320 + x of either.
#pragma once

#include "pc/types.h"

#include <cstdint>

inline constexpr int FrameBytes = 320 * 200;

// The screen: the video memory of mode 0x13 at A000:0000.
extern byte* const VideoPtr;
// The off-screen buffer: a fixed block of 64,000 bytes, never allocated or freed.
extern byte* const PuhverPtr;

// Stores colour at the 16-bit frame offset off; offsets past the frame's last byte are
// dropped, so no drawing ever writes outside a frame.
inline void StoreFramePixel(byte* frame, word off, byte colour) {
    if (off < FrameBytes) {
        frame[off] = colour;
    }
}

void Set256();         // BIOS mode 0x13
void ClrMemo();        // screen to 0, as 32,000 words
void ClrMemox();       // off-screen buffer to 0, as 32,000 words
void ClrMem();         // both, byte by byte: buffer byte i, then screen byte i
void RunkkaaMemorya(); // copies the off-screen buffer onto the screen
// Stores the low 8 bits of col at the buffer's 16-bit offset y * 320 + x.
void PutPixel(std::int16_t x, std::int16_t y, std::int16_t col);
