/*
 * Turns the parsed records into a module whose pointers lead into the vectors kept beside it in
 * SongModule. The song header is filled first, then one record per instrument with its synthesized
 * data, then the packed patterns. Each vector gets its full size before addresses into it are
 * taken, because a later resize would leave those pointers dangling.
 */
#include "tools/mkassets/song_build.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// A DOS-style source name for the record: up to 8 letters or digits of the name and ".smp".
void SourceName(const std::string& Name, char (&Out)[13]) {
    // Eight characters plus the four of ".smp" make 12, so the 13-byte field keeps a closing zero.
    // "Bass Drum 1" becomes "bassdrum.smp".
    std::string base;
    for (char c : Name) {
        if (std::isalnum(static_cast<unsigned char>(c)) && base.size() < 8)
            base += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (base.empty())
        base = "sample";
    const std::string file = base + ".smp";
    std::memset(Out, 0, sizeof Out);
    std::memcpy(Out, file.data(), file.size());
}

} // namespace

std::vector<byte> PackPattern(const SongPattern& Pattern, int Channels) {
    std::vector<byte> out;
    for (int row = 0; row < SongRows; ++row) {
        for (int ch = 0; ch < Channels; ++ch) {
            const SongCell& c = Pattern.Cells[static_cast<std::size_t>(row * Channels + ch)];
            const bool effect = c.Command != 0 || c.Param != 0;
            // The low four bits hold the channel, 0-15, and the high four say which fields follow.
            // Note 49 with instrument 1 on channel 2 packs as 0xC2, 49, 1.
            byte flag = static_cast<byte>(ch);
            flag |= c.Note ? 0x80 : 0;
            flag |= c.Inst ? 0x40 : 0;
            flag |= c.Volume != SongNoVolume ? 0x20 : 0;
            flag |= effect ? 0x10 : 0;
            // An empty cell must write nothing: on channel 0 its flag would be 0, which is the
            // row's end mark.
            if ((flag & 0xF0) == 0)
                continue;
            out.push_back(flag);
            if (c.Note)
                out.push_back(c.Note);
            if (c.Inst)
                out.push_back(c.Inst);
            if (c.Volume != SongNoVolume)
                out.push_back(c.Volume);
            if (effect) {
                out.push_back(c.Command);
                out.push_back(c.Param);
            }
        }
        // Rows without events still get their zero, so an empty pattern packs to 64 bytes.
        out.push_back(0);
    }
    return out;
}

bool BuildSong(const SongText& Song, SongModule& Out, std::string& Error) {
    DSMSong& s = Out.Module.Song;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.SongName, Song.Title.data(), std::min<std::size_t>(Song.Title.size(), 27));
    s.NumOrders = static_cast<word>(Song.Orders.size());
    s.NumSamples = static_cast<word>(Song.Instruments.size());
    s.NumPatterns = static_cast<word>(Song.Patterns.size());
    s.NumChannels = static_cast<word>(Song.Channels);
    s.GlobalVolume = 64;
    s.MasterVolume = static_cast<byte>(Song.MasterVolume);
    s.InitTempo = static_cast<byte>(Song.Speed);
    s.InitBPM = static_cast<byte>(Song.BPM);
    // Channels past the song's own stay at centre, and order slots past the list stay 0xFF.
    std::fill(std::begin(s.ChanMap), std::end(s.ChanMap), byte{0x40});
    std::copy(Song.Balance.begin(), Song.Balance.end(), s.ChanMap);
    std::fill(std::begin(s.Orders), std::end(s.Orders), byte{0xFF});
    std::copy(Song.Orders.begin(), Song.Orders.end(), s.Orders);

    Out.Insts.assign(Song.Instruments.size(), DSMInst{});
    Out.SampleData.assign(Song.Instruments.size(), {});
    for (std::size_t k = 0; k < Song.Instruments.size(); ++k) {
        const SongInstrument& in = Song.Instruments[k];
        SynthSample sample;
        std::string why;
        if (!Synthesize(in.Recipe, in.Params, sample, why)) {
            Error = "line " + std::to_string(in.Line) + ": instrument " + std::to_string(k + 1) +
                    ": " + why;
            return false;
        }
        Out.SampleData[k] = std::move(sample.Data);
        DSMInst& d = Out.Insts[k];
        SourceName(in.Name, d.FileName);
        d.Flags =
            static_cast<word>((sample.Looped ? DSMInstLooped : 0) |
                              (in.Signed ? DSMInstSigned : 0) | (in.Delta ? DSMInstDelta : 0));
        d.Volume = in.Volume;
        d.Length = static_cast<std::uint32_t>(Out.SampleData[k].size());
        d.LoopStart = sample.LoopStart;
        d.LoopEnd = sample.LoopEnd;
        // Taken after the move above, so it points at the data's final home in Out.
        d.Address = Out.SampleData[k].data();
        d.MidCRate = sample.MidCRate;
        // The period falls as the rate rises: 8363 gives exactly 428.
        d.Period = static_cast<word>(3579364 / sample.MidCRate);
        std::memcpy(d.SampleName, in.Name.data(), std::min<std::size_t>(in.Name.size(), 27));
        Out.Module.Inst[k] = &d;
    }

    Out.PattData.assign(Song.Patterns.size(), {});
    Out.Patts.assign(Song.Patterns.size(), DSMPatt{});
    for (std::size_t k = 0; k < Song.Patterns.size(); ++k) {
        Out.PattData[k] = PackPattern(Song.Patterns[k], Song.Channels);
        // Length is 2 more than the bytes stored in PattData: 64 empty rows give 64 bytes and a
        // Length of 66.
        Out.Patts[k].Length = static_cast<word>(Out.PattData[k].size() + 2);
        Out.Patts[k].Data = Out.PattData[k].data();
        Out.Module.Patt[k] = &Out.Patts[k];
    }
    return true;
}
