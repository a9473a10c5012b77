// The player's start, stop and tick.
#include "music/player_internal.h"
#include "music/player_trace.h"

#include <algorithm>

DSMPlayer DSMPlay;
DSMMusicInfo DSMInfo;
static DSMTickReport LastTick;

// The lowest BPM that the speed command can set. A module's InitBPM below it (0 would stop
// the clock) is raised to it, so every tick rate is at least 12.8 ticks a second.
static constexpr byte LowestBPM = 32;

std::int16_t DSMPlayMusic(DSM* Module) {
    if (Module == nullptr)
        return 1;
    // A song still playing falls silent first: its voices may point into another module.
    DSMStopMusic();
    const DSMSong& Song = Module->Song;
    DSMPlay = DSMPlayer{};
    DSMPlay.Module = Module;
    // More channels than voices cannot play: at most 16, and events beyond them are ignored.
    // A count of 0 plays no channel while the order list is walked as usual.
    DSMPlay.NumChannels = static_cast<byte>(std::min<word>(Song.NumChannels, DSMMaxChannels));

    DSMInfo = DSMMusicInfo{};
    DSMInfo.Tempo = Song.InitTempo;
    DSMInfo.BPM = std::max(Song.InitBPM, LowestBPM);
    DSMInfo.ActiveTracks = DSMPlay.NumChannels;
    // The order list holds 128 entries: a longer count is taken as 128. A count of 0 is taken
    // as 1, so such a song plays its first entry over and over.
    const int Orders = Song.NumOrders & 0xFF;
    DSMInfo.OrderLength = static_cast<byte>(std::clamp(Orders, 1, 128));
    DSMInfo.BreakFlag = 2;

    for (int ch = 0; ch < DSMPlay.NumChannels; ++ch) {
        DSMPlay.Chan[ch].EvVolume = DSMNoVolume;
        DSMVoice& Voice = DSMVoices[ch];
        DSMVoiceStop(Voice);
        Voice.Period = 0;
        Voice.Volume = 0;
        Voice.Balance = Song.ChanMap[ch];
    }
    LastTick = DSMTickReport{};
    DSMPlay.Playing = true;
    return 0;
}

void DSMStopMusic() {
    if (!DSMPlay.Playing)
        return;
    DSMPlay.Playing = false;
    for (int ch = 0; ch < DSMPlay.NumChannels; ++ch)
        DSMVoiceStop(DSMVoices[ch]);
}

DSMMusicInfo* DSMGetMusicInfo() {
    return &DSMInfo;
}

bool DSMMusicPlaying() {
    return DSMPlay.Playing;
}

const DSMTickReport& DSMLastTick() {
    return LastTick;
}

void DSMPlayerTick() {
    LastTick = DSMTickReport{};
    if (!DSMPlay.Playing)
        return;
    if (DSMPlay.Tick == 0) {
        bool NewPattern = false;
        if (DSMNextRow(NewPattern)) {
            LastTick.RowRead = true;
            LastTick.NewPattern = NewPattern;
            LastTick.OrderPosition = DSMInfo.OrderPosition;
            LastTick.PatternNumber = DSMInfo.PatternNumber;
            LastTick.PatternRow = DSMInfo.PatternRow;
            for (int ch = 0; ch < DSMPlay.NumChannels; ++ch)
                DSMApplyEvent(ch);
        } else {
            LastTick.Stalled = true;
        }
    } else {
        for (int ch = 0; ch < DSMPlay.NumChannels; ++ch)
            DSMEffectTick(ch, DSMPlay.Tick);
    }
    // A speed of 0 gives a new row on every tick, as a speed of 1 does.
    const byte Ticks = std::max<byte>(DSMInfo.Tempo, 1);
    DSMPlay.Tick = static_cast<byte>(DSMPlay.Tick + 1);
    if (DSMPlay.Tick >= Ticks)
        DSMPlay.Tick = 0;
}
