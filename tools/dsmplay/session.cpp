/*
 * Brings the card, the module and the service timer up in order and takes them down again. The
 * timer event schedules its own successor, so it runs until SessionStop cancels it.
 */
#include "tools/dsmplay/session.h"

#include "music/kit.h"
#include "music/status_text.h"

namespace {

// ctx points into the Session, which must stay in place while the event is pending.
void PollEvent(void* ctx) {
    auto& t = *static_cast<PollTimer*>(ctx);
    DSMPoll();
    ++t.Count;
    // Each time is counted from Start, so rounding does not add up: the event after 70 polls falls
    // exactly PitHz ticks after Start.
    t.Id = PcSchedule(t.Start + t.Count * PitHz / 70, PollEvent, &t);
}

} // namespace

const char* CardName(byte cardId) {
    static const char* const names[] = {"silent device",      "Sound Blaster",
                                        "Sound Blaster 2.01", "Sound Blaster Pro",
                                        "Sound Blaster 16",   "Gravis Ultrasound"};
    return cardId <= 5 ? names[cardId] : names[0];
}

bool SessionStart(Session& s, const ModuleFile& file, const DSMCard& card, bool& cardFailed,
                  std::string& error) {
    s = Session{};
    // DSMInit gets a copy, as it could write through the pointer.
    DSMCard started = card;
    cardFailed = DSMInit(&started) != 0;
    if (cardFailed)
        return false;
    s.Module = LoadModule(file);
    if (s.Module == nullptr) {
        // DSMStatus is read before DSMDone can change it.
        error = DSMDescribeFailure(file.Bytes.data(), file.Bytes.size(), DSMStatus) + " (status " +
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
    // The poll goes before DSMDone, so that it cannot call a closed kit.
    PcCancel(s.Poll.Id);
    DSMDone();
    DSMFree(s.Module);
    s.Module = nullptr;
}
