#include "host/portable/text_console.h"

#include "pc/pc.h"

#include <cstring>

namespace {

constexpr int RowBytes = ConsoleColumns * 2;

void BlankRow(byte* row) {
    for (int x = 0; x < ConsoleColumns; x++) {
        row[2 * x] = ' ';
        row[2 * x + 1] = ConsoleAttribute;
    }
}

void NextRow(ConsoleCursor& Cursor) {
    Cursor.Column = 0;
    if (Cursor.Row < ConsoleRows - 1) {
        Cursor.Row++;
        return;
    }
    byte* cells = MK_FP(0xB800, 0);
    std::memmove(cells, cells + RowBytes, std::size_t{RowBytes} * (ConsoleRows - 1));
    BlankRow(cells + RowBytes * (ConsoleRows - 1));
}

} // namespace

void ConsoleWrite(ConsoleCursor& Cursor, const byte* Bytes, std::size_t Count) {
    for (std::size_t i = 0; i < Count; i++) {
        const byte c = Bytes[i];
        if (c == '\r') {
            Cursor.Column = 0;
        } else if (c == '\n') {
            NextRow(Cursor);
        } else if (c == '\b') {
            if (Cursor.Column > 0)
                Cursor.Column--;
        } else if (c != '\a') {
            byte* cell =
                MK_FP(0xB800, static_cast<word>((Cursor.Row * ConsoleColumns + Cursor.Column) * 2));
            cell[0] = c;
            cell[1] = ConsoleAttribute;
            if (++Cursor.Column == ConsoleColumns)
                NextRow(Cursor);
        }
    }
}
