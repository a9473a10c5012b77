// Walking the order list and reading the packed rows of the pattern playing.
#include "music/player_internal.h"

namespace {

// Reads one row's events from the pattern's packed data. With Keep false the row is only
// passed over. Rows past the end of the data are empty, and an event cut off by the end is
// dropped, so a short or damaged pattern is never read beyond its bytes.
void ReadRow(bool Keep) {
    const DSMPatt* Patt = DSMPlay.Patt;
    if (Patt == nullptr || Patt->Data == nullptr || Patt->Length <= 2)
        return;
    const byte* Data = Patt->Data;
    const std::uint32_t Size = Patt->Length - 2u;
    std::uint32_t& At = DSMPlay.Cursor;
    while (At < Size) {
        const byte Flag = Data[At++];
        if (Flag == 0)
            return;
        const std::uint32_t Need = ((Flag & 0x80) ? 1u : 0u) + ((Flag & 0x40) ? 1u : 0u) +
                                   ((Flag & 0x20) ? 1u : 0u) + ((Flag & 0x10) ? 2u : 0u);
        if (Need > Size - At) {
            At = Size;
            return;
        }
        byte Note = 0, Inst = 0, Volume = DSMNoVolume, Command = 0, Param = 0;
        if (Flag & 0x80)
            Note = Data[At++];
        if (Flag & 0x40)
            Inst = Data[At++];
        if (Flag & 0x20)
            Volume = Data[At++];
        if (Flag & 0x10) {
            Command = Data[At++];
            Param = Data[At++];
        }
        const int ch = Flag & 0x0F;
        // Events of channels that are not played are read and dropped. A later event of the
        // same channel in the row replaces the earlier one whole.
        if (!Keep || ch >= DSMPlay.NumChannels)
            continue;
        DSMChannel& c = DSMPlay.Chan[ch];
        c.EvNote = Note;
        c.EvInst = Inst;
        c.EvVolume = Volume;
        c.Command = Command;
        c.Param = Param;
    }
}

// Finds the pattern of the current order position, passing over entries of 0x80 and more,
// and skips to PatternRow. Returns false when every entry in use is to be skipped.
bool EnterPattern() {
    DSMMusicInfo& I = DSMInfo;
    const DSMSong& Song = DSMPlay.Module->Song;
    if (I.OrderPosition >= I.OrderLength)
        I.OrderPosition = 0;
    const byte Start = I.OrderPosition;
    for (int Tries = 0; Tries < I.OrderLength; ++Tries) {
        const byte Entry = Song.Orders[I.OrderPosition];
        if (Entry < 0x80) {
            I.PatternNumber = Entry;
            // A pattern that the module lacks plays as 64 empty rows.
            DSMPlay.Patt = DSMPlay.Module->Patt[Entry];
            DSMPlay.Cursor = 0;
            for (int Row = 0; Row < I.PatternRow; ++Row)
                ReadRow(false);
            return true;
        }
        I.OrderPosition = static_cast<byte>(I.OrderPosition + 1);
        if (I.OrderPosition >= I.OrderLength)
            I.OrderPosition = 0;
    }
    // Quirk: nothing to play: the position stays where it is and every row tries again.
    I.OrderPosition = Start;
    I.BreakFlag = 2;
    return false;
}

} // namespace

bool DSMNextRow(bool& NewPattern) {
    DSMMusicInfo& I = DSMInfo;
    NewPattern = true;
    if (I.BreakFlag == 0) {
        I.PatternRow = static_cast<byte>(I.PatternRow + 1);
        if (I.PatternRow < 64) {
            NewPattern = false;
        } else {
            I.PatternRow = 0;
            I.OrderPosition = static_cast<byte>(I.OrderPosition + 1);
        }
    } else if (I.BreakFlag == 1) {
        I.BreakFlag = 0;
        I.OrderPosition = static_cast<byte>(I.OrderPosition + 1);
    } else {
        I.BreakFlag = 0;
    }
    if (NewPattern && !EnterPattern())
        return false;

    for (int ch = 0; ch < DSMPlay.NumChannels; ++ch) {
        DSMChannel& c = DSMPlay.Chan[ch];
        c.EvNote = 0;
        c.EvInst = 0;
        c.EvVolume = DSMNoVolume;
        c.Command = 0;
        c.Param = 0;
    }
    ReadRow(true);
    return true;
}
