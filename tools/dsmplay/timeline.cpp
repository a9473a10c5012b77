#include "tools/dsmplay/timeline.h"

#include "music/player.h"
#include "music/player_trace.h"

#include <bitset>
#include <cinttypes>
#include <cmath>
#include <cstdint>

namespace {

// The start time of tick n: the exact time of the last BPM change plus the ticks since, so
// that rounding never accumulates over a long song.
struct Clock {
    double Base = 0; // ms at tick BaseTick
    std::uint64_t BaseTick = 0;
    int BPM = 0;

    double At(std::uint64_t tick) const {
        return Base + static_cast<double>(tick - BaseTick) * 2500.0 / BPM;
    }
    void SetBPM(std::uint64_t tick, int bpm) {
        Base = At(tick);
        BaseTick = tick;
        BPM = bpm;
    }
};

} // namespace

SongEnd WalkSong(DSM* module, double seconds, const RowVisitor& visit) {
    if (module == nullptr || DSMPlayMusic(module) != 0)
        return SongEnd::NoRows;
    const DSMMusicInfo& info = *DSMGetMusicInfo();
    const bool timed = seconds >= 0;
    const double endMs = seconds * 1000.0;
    // Where each pattern was entered (position, row): entering one twice means the song loops
    // without coming back to its start. The start is the position of the first row played:
    // entries to skip at the head of the order list are passed over on every return too.
    std::bitset<256 * 64> entered;
    byte start = 0;
    Clock songClock;
    songClock.BPM = info.BPM;
    bool first = true;
    SongEnd end = SongEnd::NoRows;
    for (std::uint64_t tick = 0;; ++tick) {
        const double ms = songClock.At(tick);
        if (timed && ms >= endMs) {
            end = SongEnd::TimeUp;
            break;
        }
        DSMPlayerTick();
        const DSMTickReport& row = DSMLastTick();
        if (!timed && row.Stalled) {
            end = first ? SongEnd::NoRows : SongEnd::Repeats;
            break;
        }
        if (row.RowRead) {
            visit(ms, row, info);
            if (!timed && row.NewPattern) {
                const std::size_t key = row.OrderPosition * 64u + (row.PatternRow & 63u);
                if (first)
                    start = row.OrderPosition;
                if (!first && row.OrderPosition == start) {
                    end = SongEnd::StartsOver;
                    break;
                }
                if (!first && entered[key]) {
                    end = SongEnd::Repeats;
                    break;
                }
                entered[key] = true;
            }
            first = false;
        }
        if (info.BPM != songClock.BPM)
            songClock.SetBPM(tick, info.BPM);
    }
    DSMStopMusic();
    return end;
}

void WriteTimeline(DSM* module, double seconds, std::FILE* out) {
    WalkSong(module, seconds, [&](double ms, const DSMTickReport& row, const DSMMusicInfo& info) {
        // Rounded half up to whole microseconds, so that exact halves print the same everywhere.
        const auto us = static_cast<std::int64_t>(std::floor(ms * 1000.0 + 0.5));
        std::fprintf(out, "%" PRId64 ".%03d %d %d %d %d %d\n", us / 1000,
                     static_cast<int>(us % 1000), row.OrderPosition, row.PatternNumber,
                     row.PatternRow, info.Tempo, info.BPM);
    });
}
