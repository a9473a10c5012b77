// The voices that the player drives and the mixer plays.
#include "music/voice.h"

DSMVoice DSMVoices[DSMMaxVoices];
int DSMNumVoices = 0;
std::uint16_t DSMMutedVoices = 0;
bool DSMMeasureLevels = false;
std::uint16_t DSMVoiceLevels[DSMMaxVoices];

void DSMVoiceStart(DSMVoice& Voice, const DSMInst* Inst, std::uint32_t Offset) {
    Voice.Fraction = 0;
    if (Inst == nullptr || Offset >= Inst->Length) {
        DSMVoiceStop(Voice);
        return;
    }
    Voice.Inst = Inst;
    Voice.Position = Offset;
    Voice.Playing = true;
}

void DSMVoiceStop(DSMVoice& Voice) {
    Voice.Inst = nullptr;
    Voice.Position = 0;
    Voice.Fraction = 0;
    Voice.Playing = false;
}
