/*
 * Prints a loaded module as text, partly from its stored fields and partly by running it.
 * PrintInfo goes from the song header through orders and instruments to patterns. On the way
 * PrintSpeed starts the player for a moment and PrintLength has the song walked through, so the
 * player must be free. CountEvents works on the packed bytes alone, and names pass through
 * FieldText before they are printed.
 */
#include "tools/dsmplay/info.h"

#include "music/player.h"
#include "tools/dsmplay/clock_text.h"
#include "tools/dsmplay/song_map.h"

#include <string>

namespace {

// Events and rows in a pattern's packed data, read as the player would, never past its end.
struct PattCount {
    int Rows = 0, Events = 0;
};

PattCount CountEvents(const DSMPatt& p) {
    PattCount c;
    // Length is taken to include 2 bytes that are not packed data: 10 leaves 8 to read. Below 2
    // the unsigned subtraction would wrap to a huge size.
    const std::size_t size = p.Length >= 2 ? p.Length - 2u : 0;
    std::size_t at = 0;
    // A pattern whose data ends early reports fewer than 64 rows.
    while (at < size && c.Rows < 64) {
        const byte flag = p.Data[at++];
        if (flag == 0) {
            ++c.Rows;
            continue;
        }
        ++c.Events;
        // The top four flag bits say what follows: one byte each for 0x80, 0x40 and 0x20, two for
        // 0x10. A flag of 0xB0 thus skips 1 + 1 + 2 = 4 bytes. A cut-off event can carry the
        // position past the end, but the loop's test then stops before another read.
        at += ((flag & 0x80) != 0) + ((flag & 0x40) != 0) + ((flag & 0x20) != 0) +
              ((flag & 0x10) != 0) * 2u;
    }
    return c;
}

// The song's length: the time at which it comes back to its start, from a silent walk.
void PrintLength(DSM& m, std::FILE* out) {
    const SongMap map = MapSong(&m);
    if (map.End == SongEnd::NoRows)
        std::fprintf(out, "Length:        no rows to play\n");
    else if (map.End == SongEnd::StartsOver)
        std::fprintf(out, "Length:        %s, %d rows, then it starts over\n",
                     ClockText(map.Ms, 3).c_str(), map.Rows);
    else
        std::fprintf(out, "Length:        does not come back to its start (%d rows in %s)\n",
                     map.Rows, ClockText(map.Ms, 3).c_str());
}

// The speed as the player takes it up, and the file's own values where they differ (an
// InitBPM of 0 plays at 32, a speed of 0 as 1).
void PrintSpeed(DSM& m, std::FILE* out) {
    const DSMSong& s = m.Song;
    int tempo = s.InitTempo, bpm = s.InitBPM;
    // The values in force exist only once the player has started, so they are copied before it is
    // stopped. If it does not start, the header's values stand.
    if (DSMPlayMusic(&m) == 0) {
        tempo = DSMGetMusicInfo()->Tempo;
        bpm = DSMGetMusicInfo()->BPM;
        DSMStopMusic();
    }
    const int ticks = tempo == 0 ? 1 : tempo;
    // 125 BPM gives 50.0 ticks a second.
    std::fprintf(out, "Speed:         %d ticks a row at %d BPM (%.1f ticks a second)", ticks, bpm,
                 bpm * 2 / 5.0);
    if (ticks != s.InitTempo || bpm != s.InitBPM)
        std::fprintf(out, "; the file says %u ticks at %u BPM", s.InitTempo, s.InitBPM);
    std::fprintf(out, "\n");
}

} // namespace

void PrintInfo(DSM& m, std::FILE* out) {
    const DSMSong& s = m.Song;
    int insts = 0, patts = 0;
    for (const DSMInst* i : m.Inst)
        insts += i != nullptr;
    for (const DSMPatt* p : m.Patt)
        patts += p != nullptr;
    std::fprintf(out, "Song:          \"%s\"\n", FieldText(s.SongName, sizeof s.SongName).c_str());
    std::fprintf(out, "Channels:      %u\n", s.NumChannels);
    PrintSpeed(m, out);
    std::fprintf(out, "Volume:        master %u, global %u\n", s.MasterVolume, s.GlobalVolume);
    std::fprintf(out, "Balance:      ");
    for (int c = 0; c < 16; ++c)
        std::fprintf(out, " %02X", s.ChanMap[c]);
    std::fprintf(out, "\n");
    PrintLength(m, out);

    std::fprintf(out, "Orders:        %u\n", s.NumOrders);
    // The count above is printed as stored; the listing stops at 128 entries.
    const int orders = s.NumOrders < 128 ? s.NumOrders : 128;
    // Sixteen to a line: 20 orders break after index 15 and again after 19, the last.
    for (int o = 0; o < orders; ++o)
        std::fprintf(out, "%s%02X%s", o % 16 == 0 ? "  " : " ", s.Orders[o],
                     o % 16 == 15 || o == orders - 1 ? "\n" : "");

    std::fprintf(out, "Instruments:   %d\n", insts);
    std::fprintf(out, "  #   name                          file           length  loop          "
                      "vol  C4 rate  data\n");
    // Empty slots are passed over but keep their number, so the listing can have gaps; numbers
    // start at 1.
    for (int k = 0; k < DSMMaxInsts; ++k) {
        const DSMInst* i = m.Inst[k];
        if (i == nullptr)
            continue;
        const std::string loop = LoopText(*i);
        std::fprintf(out, "  %-3d %-29s %-14s %6u  %-13s %3u  %7u  %s%s\n", k + 1,
                     ("\"" + FieldText(i->SampleName, sizeof i->SampleName) + "\"").c_str(),
                     FieldText(i->FileName, sizeof i->FileName).c_str(), i->Length, loop.c_str(),
                     i->Volume, i->MidCRate, i->Flags & DSMInstSigned ? "signed" : "unsigned",
                     i->Flags & DSMInstDelta ? ", delta" : "");
    }

    std::fprintf(out, "Patterns:      %d\n", patts);
    std::fprintf(out, "  #    bytes  rows  events\n");
    // Patterns are numbered by their slot from 0, unlike the instruments.
    for (int k = 0; k < DSMMaxPatts; ++k) {
        const DSMPatt* p = m.Patt[k];
        if (p == nullptr)
            continue;
        const PattCount c = CountEvents(*p);
        std::fprintf(out, "  %-3d  %5u  %4d  %6d\n", k, p->Length, c.Rows, c.Events);
    }
}

std::string FieldText(const char* field, std::size_t size) {
    std::string s;
    // The size is tested before the byte, so a name that fills its field without a NUL is not read
    // past its end.
    for (std::size_t i = 0; i < size && field[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        s += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return s;
}

std::string LoopText(const DSMInst& i) {
    // Without the loop flag the stored start and end are ignored, whatever they hold.
    if ((i.Flags & DSMInstLooped) == 0)
        return "-";
    return std::to_string(i.LoopStart) + "-" + std::to_string(i.LoopEnd);
}

std::string SongTitle(const DSM& module) {
    return FieldText(module.Song.SongName, sizeof module.Song.SongName);
}
