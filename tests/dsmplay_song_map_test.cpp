// The song map a player seeks by: every row of one pass in time order with the state it plays
// with, the pattern entries among them, and the row playing at any moment.
#include "music/kit.h"
#include "tests/support/module_builder.h"
#include "tests/support/test_host.h"
#include "tools/dsmplay/song_map.h"

#include <gtest/gtest.h>

namespace {

constexpr int Break = 0x0D, Speed = 0x0F;

} // namespace

TEST(DsmplaySongMap, EveryRowOfOnePassAndTheRowPlayingAtAnyTime) {
    // Order 0: 64 rows at speed 6 (120 ms each); order 1: speed 3 from its first row (60 ms),
    // breaking to row 8 of order 2 after row 3.
    TestModule m;
    m.Pattern({});
    m.Pattern({{0, {Ev{0, -1, -1, -1, Speed, 3}}}, {3, {Ev{0, -1, -1, -1, Break, 0x08}}}});
    m.Orders({0, 1, 0});
    TestHost host;
    PcPowerOn(host);
    DSMCard silent{};
    ASSERT_EQ(DSMInit(&silent), 0);
    const SongMap map = MapSong(m.get());
    DSMDone();

    ASSERT_EQ(map.End, SongEnd::StartsOver);
    ASSERT_EQ(map.Starts.size(), static_cast<std::size_t>(map.Rows));
    ASSERT_EQ(map.Rows, 64 + 4 + 56);
    for (std::size_t k = 1; k < map.Starts.size(); ++k)
        ASSERT_LT(map.Starts[k - 1].Ms, map.Starts[k].Ms) << "row " << k;
    ASSERT_EQ(map.Marks.size(), 3u);
    EXPECT_EQ(map.Marks[2].Order, 2);
    EXPECT_EQ(map.Marks[2].Row, 8);
    EXPECT_EQ(map.Marks[2].Tempo, 3);

    struct Moment {
        double Ms;
        byte Order, Row, Tempo;
    };
    const double order1 = 64 * 120.0, order2 = order1 + 4 * 60.0;
    for (const Moment c :
         {Moment{0, 0, 0, 6}, Moment{119.9, 0, 0, 6}, Moment{120, 0, 1, 6},
          Moment{order1 - 1, 0, 63, 6}, Moment{order1, 1, 0, 3}, Moment{order1 + 190, 1, 3, 3},
          Moment{order2, 2, 8, 3}, Moment{order2 + 61, 2, 9, 3}, Moment{1e9, 2, 63, 3}}) {
        const OrderMark& row = map.Starts[MarkAt(map.Starts, c.Ms)];
        EXPECT_EQ(row.Order, c.Order) << c.Ms;
        EXPECT_EQ(row.Row, c.Row) << c.Ms;
        EXPECT_EQ(row.Tempo, c.Tempo) << c.Ms;
    }
    EXPECT_EQ(MarkAt(map.Marks, order2 - 1), 1u);
    EXPECT_EQ(MarkAt({}, 5), 0u);
}
