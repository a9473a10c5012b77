// Applying one channel's event on a row's first tick.
#include "music/player_internal.h"

#include <algorithm>

namespace {

byte AtMost64(int Value) {
    return static_cast<byte>(std::clamp(Value, 0, 64));
}

void Extended(int ch) {
    DSMChannel& c = DSMPlay.Chan[ch];
    DSMVoice& Voice = DSMVoices[ch];
    const int y = c.Param & 0x0F;
    switch (c.Param >> 4) {
    case 0x1: // fine portamento up
        c.Period = DSMSlideUp(c.Period, y);
        Voice.Period = c.Period;
        break;
    case 0x2: // fine portamento down
        c.Period = DSMSlideDown(c.Period, y);
        Voice.Period = c.Period;
        break;
    case 0x5: // finetune: lasts until the instrument is given again
        // Finetunes compound; the rate is held below 2^24 so that any number of them stays a
        // pitch (far beyond every period the table allows).
        c.Rate = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{c.Rate} * DSMFinetuneRate[y] / 8363, 1u << 24));
        if (c.Note != 0) {
            c.Period = DSMNotePeriod(c.Note, c.Rate);
            DSMSetPitch(Voice, c.Period);
        }
        break;
    case 0x9: // retrigger: now, and once more on tick y
        if (c.Inst != nullptr)
            DSMVoiceStart(Voice, c.Inst, 0);
        break;
    case 0xA:
        c.Volume = AtMost64(c.Volume + y);
        break;
    case 0xB:
        c.Volume = AtMost64(c.Volume - y);
        break;
    case 0xC: // note cut; later ticks are handled by the effect tick
        if (y == 0)
            c.Volume = 0;
        break;
    case 0xD: // note delay of 0: start at once
        if (y == 0)
            DSMStartNote(ch);
        break;
    default:
        break;
    }
}

void RowPart(int ch) {
    DSMChannel& c = DSMPlay.Chan[ch];
    DSMVoice& Voice = DSMVoices[ch];
    DSMMusicInfo& I = DSMInfo;
    const byte x = static_cast<byte>(c.Param >> 4);
    const byte y = static_cast<byte>(c.Param & 0x0F);
    switch (c.Command) {
    case 0x04:
        if (x != 0)
            c.VibSpeed = x;
        if (y != 0)
            c.VibDepth = y;
        break;
    case 0x07:
        if (x != 0)
            c.TremSpeed = x;
        if (y != 0)
            c.TremDepth = y;
        break;
    case 0x08:
        Voice.Balance = c.Param;
        break;
    case 0x09: {
        // The voice plays on in its own sample: an instrument given without a note has not
        // reached it. A voice without a sample takes the channel's instrument. An offset at
        // or beyond the sample's end leaves the voice silent on that sample.
        const DSMInst* Sample = Voice.Inst != nullptr ? Voice.Inst : c.Inst;
        if (Sample != nullptr)
            DSMVoiceStart(Voice, Sample, std::uint32_t{c.Param} * 256);
        break;
    }
    case 0x0B:
        if (c.Param < 0x80) {
            I.OrderPosition = c.Param;
            I.PatternRow = 0;
            I.BreakFlag = 2;
        } else {
            I.SyncMark = static_cast<byte>(c.Param - 0x80);
        }
        break;
    case 0x0C:
        c.Volume = AtMost64(c.Param);
        break;
    case 0x0D: {
        // Quirk: a pattern has rows 0-63 only: a break to a row beyond them goes to row 0.
        const int Row = 10 * x + y;
        I.PatternRow = static_cast<byte>(Row > 63 ? 0 : Row);
        I.BreakFlag = 1;
        break;
    }
    case 0x0E:
        Extended(ch);
        break;
    case 0x0F:
        if (c.Param >= 0x20)
            I.BPM = c.Param;
        else if (c.Param != 0)
            I.Tempo = c.Param;
        break;
    default:
        break;
    }
}

} // namespace

void DSMStartNote(int ch) {
    DSMChannel& c = DSMPlay.Chan[ch];
    DSMVoice& Voice = DSMVoices[ch];
    if (c.Inst == nullptr)
        return;
    DSMVoiceStart(Voice, c.Inst, 0);
    DSMSetPitch(Voice, c.Period);
    c.VibPos = 0;
    c.TremPos = 0;
}

void DSMApplyEvent(int ch) {
    DSMChannel& c = DSMPlay.Chan[ch];
    DSMVoice& Voice = DSMVoices[ch];
    // An instrument number without an instrument changes nothing.
    const DSMInst* NewInst =
        c.EvInst >= 1 && c.EvInst <= DSMMaxInsts ? DSMPlay.Module->Inst[c.EvInst - 1] : nullptr;
    // Notes above 96, and notes on a channel that has never had an instrument, are ignored.
    const bool HasNote =
        c.EvNote >= 1 && c.EvNote <= 96 && (NewInst != nullptr || c.Inst != nullptr);

    if (!HasNote && c.Command != 0x04)
        DSMSetPitch(Voice, c.Period);
    if (NewInst != nullptr) {
        c.Inst = NewInst;
        c.Rate = NewInst->MidCRate;
        c.Volume = AtMost64(NewInst->Volume);
    }
    // Volume bytes from 65 to 127 are taken as 64.
    if (c.EvVolume < 0x80)
        c.Volume = AtMost64(c.EvVolume);

    if (c.Command == 0x03) {
        // The slide's note becomes the channel's last note, so that a later 300 goes on
        // toward it rather than back to the note the voice started with.
        if (HasNote)
            c.Note = c.EvNote;
        if (c.Note != 0)
            c.PortaTarget = DSMNotePeriod(c.Note, c.Rate);
        if (c.Param != 0)
            c.PortaSpeed = c.Param;
        Voice.Volume = c.Volume;
        return;
    }
    if (HasNote) {
        c.Note = c.EvNote;
        c.Period = DSMNotePeriod(c.Note, c.Rate);
        const bool Delayed = c.Command == 0x0E && c.Param >= 0xD1 && c.Param <= 0xDF;
        if (!Delayed)
            DSMStartNote(ch);
    }
    RowPart(ch);
    Voice.Volume = c.Volume;
}
