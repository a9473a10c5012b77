#include "tools/dsmplay/session.h"

#include "music/kit.h"
#include "music/status_text.h"

namespace {

void PollEvent(void* ctx) {
    auto& t = *static_cast<PollTimer*>(ctx);
    DSMPoll();
    ++t.Count;
    t.Id = PcSchedule(t.Start + t.Count * PitHz / 70, PollEvent, &t);
}

} // namespace

const char* CardName(byte CardID) {
    static const char* const names[] = {"silent device",      "Sound Blaster",
                                        "Sound Blaster 2.01", "Sound Blaster Pro",
                                        "Sound Blaster 16",   "Gravis Ultrasound"};
    return CardID <= 5 ? names[CardID] : names[0];
}

bool SessionStart(Session& s, const ModuleFile& File, const DSMCard& Card, bool& CardFailed,
                  std::string& Error) {
    s = Session{};
    DSMCard card = Card;
    CardFailed = DSMInit(&card) != 0;
    if (CardFailed)
        return false;
    s.Module = LoadModule(File);
    if (s.Module == nullptr) {
        Error = DSMDescribeFailure(File.Bytes.data(), File.Bytes.size(), DSMStatus) + " (status " +
                std::to_string(DSMStatus) + ")";
        DSMDone();
        return false;
    }
    DSMSetupVoices(s.Module->Song.NumChannels, s.Module->Song.MasterVolume);
    s.Poll.Start = PcNow();
    s.Poll.Id = PcSchedule(s.Poll.Start, PollEvent, &s.Poll);
    DSMPlayMusic(s.Module);
    s.Start = PcNow();
    return true;
}

void SessionStop(Session& s) {
    DSMStopMusic();
    PcCancel(s.Poll.Id);
    DSMDone();
    DSMFree(s.Module);
    s.Module = nullptr;
}
