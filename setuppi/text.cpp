/*
 * Draws frames, filled areas, text and the setup program's backdrop by writing character and
 * attribute pairs straight into text memory, and reads keys through the BIOS. The drawing routines
 * turn column and row into a byte offset, (Y * 80 + X) * 2, and hand each cell to PutCell, whose
 * bounds check is the only clipping for the screen. SetTextMode has to come before drawing,
 * because the offsets fit the 80 x 25 text mode.
 */
#include "setuppi/text.h"

#include "pc/pc.h"

#include <cstring>

namespace {

constexpr int TextBytes = 80 * 25 * 2;

byte* TextMemory() {
    return MK_FP(0xB800, 0);
}

// Writes one cell; cells outside the 4,000 bytes of text memory are skipped.
void PutCell(int Offset, byte C, byte Color) {
    // The limit is the whole screen, not the row: column 80 of row 0 is offset 160, the first cell
    // of row 1.
    if (Offset < 0 || Offset + 1 >= TextBytes) {
        return;
    }
    byte* Cell = TextMemory() + Offset;
    Cell[0] = C;
    Cell[1] = Color;
}

// A run of Count identical cells from (X, Y) rightwards.
void PutRun(int X, int Y, int Count, byte C, byte Color) {
    int Offset = (Y * 80 + X) * 2;
    for (int I = 0; I < Count; I++, Offset += 2) {
        PutCell(Offset, C, Color);
    }
}

} // namespace

const TFrame SingleFrame = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
const TFrame DoubleFrame = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

void SetTextMode() {
    BiosSetMode(3);
}

void WaitVR() {
    // Bit 3 of port 0x3DA is set during vertical retrace. A retrace already under way is waited
    // out first, so the return falls at the start of a new one.
    while (inp(0x3DA) & 8) {
    }
    while (!(inp(0x3DA) & 8)) {
    }
}

void DrawRect(std::int16_t XLeft, std::int16_t YTop, std::int16_t XRight, std::int16_t YBottom,
              byte C, byte Color) {
    for (int Y = YTop; Y <= YBottom; Y++) {
        PutRun(XLeft, Y, XRight - XLeft + 1, C, Color);
    }
}

void DrawBox(std::int16_t XLeft, std::int16_t YTop, std::int16_t XRight, std::int16_t YBottom,
             const TFrame& Frame, byte Color) {
    int w = XRight - XLeft - 1;
    int h = YBottom - YTop - 1;
    if (w < 0 || h < 0) {
        return;
    }
    PutRun(XLeft, YTop, 1, Frame[0], Color);
    PutRun(XLeft + 1, YTop, w, Frame[4], Color);
    PutRun(XRight, YTop, 1, Frame[1], Color);
    for (int Y = YTop + 1; Y < YBottom; Y++) {
        PutRun(XLeft, Y, 1, Frame[5], Color);
        PutRun(XLeft + 1, Y, w, ' ', Color);
        PutRun(XRight, Y, 1, Frame[5], Color);
    }
    PutRun(XLeft, YBottom, 1, Frame[2], Color);
    PutRun(XLeft + 1, YBottom, w, Frame[4], Color);
    PutRun(XRight, YBottom, 1, Frame[3], Color);
}

void DrawText(std::int16_t X, std::int16_t Y, const char* Text, byte Color) {
    // The cells follow each other in memory, so a long text runs on into the next row.
    int Offset = (Y * 80 + X) * 2;
    for (const char* P = Text; *P != 0 && Offset < TextBytes; P++, Offset += 2) {
        PutCell(Offset, static_cast<byte>(*P), Color);
    }
}

std::int16_t StrLen(const char* S) {
    return static_cast<std::int16_t>(std::strlen(S));
}

std::int16_t ReadKey() {
    word Key = BiosReadKey();
    // The low byte is the character. It is zero for keys such as Up, which then return their scan
    // code in the high byte, 0x4800.
    if ((Key & 0xFF) != 0) {
        return static_cast<std::int16_t>(Key & 0xFF);
    }
    return static_cast<std::int16_t>(Key & 0xFF00);
}

void DrawDesktop() {
    // The full-screen fill comes first, because it overwrites all 2,000 cells.
    DrawRect(0, 0, 79, 24, 0xB2, 0x09);
    DrawBox(0, 0, 79, 2, DoubleFrame, 0x4F);
    DrawRect(0, 24, 79, 24, ' ', 0x52);
    DrawText(22, 1,
             "TAV "
             "\x84\x84\x84"
             "nisetuppi ohojelma-dwdwed-m",
             0x26);
    DrawText(21, 24, "Pimpeli PimPom Pax pililiil moothiip", 0x0E);
}
