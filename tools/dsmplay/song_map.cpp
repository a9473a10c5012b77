/*
 * Walks a song silently to record when its rows and order positions begin, and finds the entry in
 * force at a given time.
 */
#include "tools/dsmplay/song_map.h"

#include <algorithm>

SongMap MapSong(DSM* module) {
    SongMap m;
    m.End =
        WalkSong(module, -1, [&](double ms, const DSMTickReport& row, const DSMMusicInfo& info) {
            ++m.Rows;
            m.Ms = ms;
            const OrderMark mark{ms, row.OrderPosition, row.PatternRow, info.Tempo, info.BPM};
            m.Starts.push_back(mark);
            if (row.NewPattern)
                m.Marks.push_back(mark);
        });
    // The row where the song starts over, or repeats itself, belongs to the next pass.
    if (m.End == SongEnd::StartsOver || m.End == SongEnd::Repeats) {
        // With rows at 0, 100 and 200 ms and the restart at 300, Rows becomes 3 while Ms stays
        // 300, the length of the pass.
        --m.Rows;
        m.Starts.pop_back();
        if (!m.Marks.empty() && m.Marks.back().Ms == m.Ms)
            m.Marks.pop_back();
    }
    return m;
}

// The marks must be sorted by time. With marks at 0, 1000 and 2000, both 1000 and 1500 give 1; an
// empty list gives 0, so check before indexing.
std::size_t MarkAt(const std::vector<OrderMark>& marks, double ms) {
    const auto after = std::upper_bound(marks.begin(), marks.end(), ms,
                                        [](double at, const OrderMark& m) { return at < m.Ms; });
    return after == marks.begin() ? 0 : static_cast<std::size_t>(after - marks.begin() - 1);
}
