/*
 * Unpacks a pattern's event stream into a grid of 64 rows by 16 channels and formats it as text.
 * PrintPatterns runs the whole path: ReadPattern fills the grid, RowText joins a row's cells and
 * CellText writes each cell.
 */
#include "tools/dsmplay/pattern_rows.h"

#include <algorithm>

PatternGrid ReadPattern(const DSMPatt* pattern) {
    PatternGrid grid{};
    if (pattern == nullptr || pattern->Data == nullptr || pattern->Length <= 2)
        return grid;
    const byte* data = pattern->Data;
    // Length counts 2 bytes more than Data is read for; the check above keeps this from wrapping
    // below zero.
    const std::uint32_t size = pattern->Length - 2u;
    std::uint32_t at = 0;
    for (int row = 0; row < PatternRowCount && at < size; ++row) {
        while (at < size) {
            const byte flag = data[at++];
            // A zero byte ends the row, so two in a row leave an empty row between them.
            if (flag == 0)
                break;
            // The high four bits tell which items follow. 0xF3 is an event for channel index 3
            // with note, instrument, volume, command and parameter, 5 bytes in all.
            const std::uint32_t need = ((flag & 0x80) ? 1u : 0u) + ((flag & 0x40) ? 1u : 0u) +
                                       ((flag & 0x20) ? 1u : 0u) + ((flag & 0x10) ? 2u : 0u);
            // Moving at to the end also stops the outer loop, so the remaining rows stay empty.
            // The subtraction cannot wrap, as at never passes size.
            if (need > size - at) {
                at = size;
                break;
            }
            PatternCell c;
            if (flag & 0x80)
                c.Note = data[at++];
            if (flag & 0x40)
                c.Inst = data[at++];
            if (flag & 0x20) {
                c.Volume = data[at++];
                c.HasVolume = c.Volume < 0x80; // 0x80 and above change nothing
            }
            if (flag & 0x10) {
                c.Command = data[at++];
                c.Param = data[at++];
                c.HasCommand = true;
            }
            // An event without items, such as 0x05, stores an empty cell and so clears what the
            // row held for that channel.
            grid[static_cast<std::size_t>(row)][flag & 0x0F] = c;
        }
    }
    return grid;
}

std::string CellText(const PatternCell& cell) {
    static const char* const names[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                          "F#", "G-", "G#", "A-", "A#", "B-"};
    char text[32];
    std::string note = "...";
    // Notes count from 1 at C-0: 49 gives 48 % 12 = 0 and 48 / 12 = 4, hence "C-4", and 96 gives
    // "B-7".
    if (cell.Note >= 1 && cell.Note <= 96)
        note = std::string(names[(cell.Note - 1) % 12]) +
               static_cast<char>('0' + (cell.Note - 1) / 12);
    else if (cell.Note != 0)
        note = "???";
    char inst[4] = "..", volume[4] = "..", command[4] = "...";
    // Two digits: the format's instruments go to 100 and its volumes to 64; beyond 99, "??".
    if (cell.Inst != 0)
        std::snprintf(inst, sizeof inst, cell.Inst < 100 ? "%02u" : "??", cell.Inst);
    if (cell.HasVolume)
        std::snprintf(volume, sizeof volume, cell.Volume < 100 ? "%02u" : "??", cell.Volume);
    // The mask keeps the command to one hex digit, so the cell stays 13 characters wide.
    if (cell.HasCommand)
        std::snprintf(command, sizeof command, "%X%02X", cell.Command & 0x0Fu, cell.Param);
    std::snprintf(text, sizeof text, "%s %s %s %s", note.c_str(), inst, volume, command);
    return text;
}

std::string RowText(int index, const PatternRow& row, int first, int count) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", index);
    std::string line = number;
    for (int c = first; c < first + count && c < 16; ++c)
        line += "|" + CellText(row[static_cast<std::size_t>(c)]);
    return line;
}

void PrintPatterns(const DSM& m, std::FILE* out) {
    // A row holds 16 cells, so a larger channel count in the song header is cut to that.
    const int channels = std::min<int>(m.Song.NumChannels, 16);
    for (int k = 0; k < DSMMaxPatts; ++k) {
        if (m.Patt[k] == nullptr)
            continue;
        std::fprintf(out, "Pattern %d:\n", k);
        const PatternGrid grid = ReadPattern(m.Patt[k]);
        for (int row = 0; row < PatternRowCount; ++row)
            std::fprintf(out, "  %s\n",
                         RowText(row, grid[static_cast<std::size_t>(row)], 0, channels).c_str());
    }
}
