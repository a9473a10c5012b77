/*
 * Records a song's rows during a silent walk, and finds the mark for a given time.
 */
#include "tools/dsmplay/song_map.h"

#include <algorithm>

SongMap MapSong(DSM* Module) {
    SongMap m;
    m.End =
        WalkSong(Module, -1, [&](double Ms, const DSMTickReport& Row, const DSMMusicInfo& Info) {
            ++m.Rows;
            m.Ms = Ms;
            const OrderMark mark{Ms, Row.OrderPosition, Row.PatternRow, Info.Tempo, Info.BPM};
            m.Starts.push_back(mark);
            if (Row.NewPattern)
                m.Marks.push_back(mark);
        });
    // The row where the song starts over, or repeats itself, belongs to the next pass.
    if (m.End == SongEnd::StartsOver || m.End == SongEnd::Repeats) {
        // The visitor has already counted that row when WalkSong sees the pattern entered again.
        // If row 65 comes at 7680 ms, Rows returns to 64 while Ms stays 7680, the length of the
        // pass.
        --m.Rows;
        m.Starts.pop_back();
        if (!m.Marks.empty() && m.Marks.back().Ms == m.Ms)
            m.Marks.pop_back();
    }
    return m;
}

std::size_t MarkAt(const std::vector<OrderMark>& Marks, double Ms) {
    const auto after = std::upper_bound(Marks.begin(), Marks.end(), Ms,
                                        [](double ms, const OrderMark& m) { return ms < m.Ms; });
    // With marks at 0, 7680 and 15360, both 7680 and 8000 give 1. An empty list also gives 0, so
    // check before indexing.
    return after == Marks.begin() ? 0 : static_cast<std::size_t>(after - Marks.begin() - 1);
}
