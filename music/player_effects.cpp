// The running effects on the ticks after a row's first.
#include "music/player_internal.h"

#include <algorithm>

namespace {

// A half sine wave in 32 steps, peak 255: the shape of vibrato and tremolo.
const byte Sine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                       224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                       212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// The wave's value at position 0-63 scaled by Depth: positive in the first half.
int Wave(byte Pos, byte Depth, int Shift) {
    const int Value = (Sine[Pos & 31] * Depth) >> Shift;
    return Pos < 32 ? Value : -Value;
}

word ClampPeriod(int Period) {
    return static_cast<word>(std::clamp(Period, int{DSMMinPeriod}, int{DSMMaxPeriod}));
}

void VolumeSlide(DSMChannel& c) {
    const int x = c.Param >> 4;
    const int y = c.Param & 0x0F;
    c.Volume = static_cast<byte>(x != 0 ? std::min(c.Volume + x, 64) : std::max(c.Volume - y, 0));
}

// From a period of 0 too, up toward the target.
void TonePortamento(DSMChannel& c, DSMVoice& voice) {
    if (c.PortaTarget == 0)
        return;
    if (c.Period < c.PortaTarget)
        c.Period = static_cast<word>(std::min(c.Period + c.PortaSpeed, int{c.PortaTarget}));
    else if (c.Period > c.PortaTarget)
        c.Period = static_cast<word>(std::max(c.Period - c.PortaSpeed, int{c.PortaTarget}));
    voice.Period = c.Period;
}

void Vibrato(DSMChannel& c, DSMVoice& voice) {
    if (c.Period == 0)
        return;
    voice.Period = ClampPeriod(c.Period + Wave(c.VibPos, c.VibDepth, 7));
    c.VibPos = static_cast<byte>((c.VibPos + c.VibSpeed) & 63);
}

void Arpeggio(DSMChannel& c, DSMVoice& voice, byte tick) {
    const int Step = tick % 3;
    if (Step == 0 || c.Note == 0) {
        DSMSetPitch(voice, c.Period);
        return;
    }
    const int Note = c.Note + (Step == 1 ? c.Param >> 4 : c.Param & 0x0F);
    // A step above the highest note plays the channel's own pitch.
    DSMSetPitch(voice, Note <= 96 ? DSMNotePeriod(Note, c.Rate) : c.Period);
}

} // namespace

void DSMEffectTick(int ch, byte tick) {
    DSMChannel& c = DSMPlay.Chan[ch];
    DSMVoice& Voice = DSMVoices[ch];
    const byte y = static_cast<byte>(c.Param & 0x0F);
    int Volume = -1; // the voice's volume when it differs from the channel's
    switch (c.Command) {
    case 0x00:
        if (c.Param != 0)
            Arpeggio(c, Voice, tick);
        break;
    case 0x01:
        c.Period = DSMSlideUp(c.Period, c.Param);
        Voice.Period = c.Period;
        break;
    case 0x02:
        c.Period = DSMSlideDown(c.Period, c.Param);
        Voice.Period = c.Period;
        break;
    case 0x03:
        TonePortamento(c, Voice);
        break;
    case 0x04:
        Vibrato(c, Voice);
        break;
    case 0x05:
        TonePortamento(c, Voice);
        VolumeSlide(c);
        break;
    case 0x06:
        Vibrato(c, Voice);
        VolumeSlide(c);
        break;
    case 0x07:
        Volume = std::clamp(c.Volume + Wave(c.TremPos, c.TremDepth, 6), 0, 64);
        c.TremPos = static_cast<byte>((c.TremPos + c.TremSpeed) & 63);
        break;
    case 0x0A:
        VolumeSlide(c);
        break;
    case 0x0E:
        if (tick == y) {
            switch (c.Param >> 4) {
            case 0x9:
                if (c.Inst != nullptr)
                    DSMVoiceStart(Voice, c.Inst, 0);
                break;
            case 0xC:
                c.Volume = 0;
                break;
            case 0xD:
                DSMStartNote(ch);
                break;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    Voice.Volume = static_cast<byte>(Volume >= 0 ? Volume : c.Volume);
}
