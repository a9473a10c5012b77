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
    const DSMMusicInfo& Info = *DSMGetMusicInfo();
    const bool Timed = seconds >= 0;
    const double EndMs = seconds * 1000.0;
    // Where each pattern was entered (position, row): entering one twice means the song loops
    // without coming back to its start. The start is the position of the first row played:
    // entries to skip at the head of the order list are passed over on every return too.
    std::bitset<256 * 64> Entered;
    byte Start = 0;
    Clock Time;
    Time.BPM = Info.BPM;
    bool First = true;
    SongEnd End = SongEnd::NoRows;
    for (std::uint64_t Tick = 0;; ++Tick) {
        const double Ms = Time.At(Tick);
        if (Timed && Ms >= EndMs) {
            End = SongEnd::TimeUp;
            break;
        }
        DSMPlayerTick();
        const DSMTickReport& Row = DSMLastTick();
        if (!Timed && Row.Stalled) {
            End = First ? SongEnd::NoRows : SongEnd::Repeats;
            break;
        }
        if (Row.RowRead) {
            visit(Ms, Row, Info);
            if (!Timed && Row.NewPattern) {
                const std::size_t Key = Row.OrderPosition * 64u + (Row.PatternRow & 63u);
                if (First)
                    Start = Row.OrderPosition;
                if (!First && Row.OrderPosition == Start) {
                    End = SongEnd::StartsOver;
                    break;
                }
                if (!First && Entered[Key]) {
                    End = SongEnd::Repeats;
                    break;
                }
                Entered[Key] = true;
            }
            First = false;
        }
        if (Info.BPM != Time.BPM)
            Time.SetBPM(Tick, Info.BPM);
    }
    DSMStopMusic();
    return End;
}

void WriteTimeline(DSM* module, double seconds, std::FILE* out) {
    WalkSong(module, seconds, [&](double Ms, const DSMTickReport& Row, const DSMMusicInfo& Info) {
        // Rounded half up to whole microseconds, so that exact halves print the same everywhere.
        const auto Us = static_cast<std::int64_t>(std::floor(Ms * 1000.0 + 0.5));
        std::fprintf(out, "%" PRId64 ".%03d %d %d %d %d %d\n", Us / 1000,
                     static_cast<int>(Us % 1000), Row.OrderPosition, Row.PatternNumber,
                     Row.PatternRow, Info.Tempo, Info.BPM);
    });
}
