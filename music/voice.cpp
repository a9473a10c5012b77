// The voices that the player drives and the mixer plays.
#include "music/voice.h"

DSMVoice DSMVoices[DSMMaxVoices];
int DSMNumVoices = 0;
std::uint16_t DSMMutedVoices = 0;
bool DSMMeasureLevels = false;
std::uint16_t DSMVoiceLevels[DSMMaxVoices];

void DSMVoiceStart(DSMVoice& Voice, const DSMInst* Inst, std::uint32_t Offset) {
    if (Inst == nullptr) {
        DSMVoiceStop(Voice);
        return;
    }
    // From the end on the voice is silent as a one-shot that ran out is: it keeps the sample,
    // so a later offset plays on in it.
    Voice.Inst = Inst;
    Voice.Playing = Offset < Inst->Length;
    Voice.Position = Voice.Playing ? Offset : 0;
    Voice.Fraction = 0;
}

// Period, Volume and Balance stay as they are, so a later start resumes with them.
void DSMVoiceStop(DSMVoice& Voice) {
    Voice.Inst = nullptr;
    Voice.Position = 0;
    Voice.Fraction = 0;
    Voice.Playing = false;
}
