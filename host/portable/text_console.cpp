/*
 * Writes bytes straight into the text screen's cells, moving a cursor that the caller keeps
 * between calls. NextRow serves both line feeds and full rows, and scrolls at the bottom.
 */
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

void NextRow(ConsoleCursor& cursor) {
    cursor.Column = 0;
    if (cursor.Row < ConsoleRows - 1) {
        cursor.Row++;
        return;
    }
    byte* cells = MK_FP(0xB800, 0);
    // The two ranges overlap, hence memmove. 24 rows move up and the cursor stays on row 24.
    std::memmove(cells, cells + RowBytes, std::size_t{RowBytes} * (ConsoleRows - 1));
    BlankRow(cells + RowBytes * (ConsoleRows - 1));
}

} // namespace

void ConsoleWrite(ConsoleCursor& cursor, const byte* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; i++) {
        const byte c = bytes[i];
        if (c == '\r') {
            cursor.Column = 0;
        } else if (c == '\n') {
            NextRow(cursor);
        } else if (c == '\b') {
            if (cursor.Column > 0)
                cursor.Column--;
        } else if (c != '\a') {
            // Two bytes a cell: row 2, column 5 is at offset (160 + 5) * 2 = 330.
            byte* cell =
                MK_FP(0xB800, static_cast<word>((cursor.Row * ConsoleColumns + cursor.Column) * 2));
            cell[0] = c;
            cell[1] = ConsoleAttribute;
            // Wraps as soon as column 79 is filled, so a character in the last cell of row 24
            // scrolls the screen at once.
            if (++cursor.Column == ConsoleColumns)
                NextRow(cursor);
        }
    }
}
