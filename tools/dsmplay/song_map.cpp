#include "tools/dsmplay/song_map.h"

SongMap MapSong(DSM* Module) {
    SongMap m;
    m.End =
        WalkSong(Module, -1, [&](double Ms, const DSMTickReport& Row, const DSMMusicInfo& Info) {
            ++m.Rows;
            m.Ms = Ms;
            if (Row.NewPattern)
                m.Marks.push_back(
                    OrderMark{Ms, Row.OrderPosition, Row.PatternRow, Info.Tempo, Info.BPM});
        });
    // The row where the song starts over, or repeats itself, belongs to the next pass.
    if (m.End == SongEnd::StartsOver || m.End == SongEnd::Repeats) {
        --m.Rows;
        m.Marks.pop_back();
    }
    return m;
}

std::size_t MarkAt(const SongMap& Map, double Ms) {
    std::size_t at = 0;
    while (at + 1 < Map.Marks.size() && Map.Marks[at + 1].Ms <= Ms)
        ++at;
    return at;
}
