/*
 * Turns a parsed song into the records of a module. The header fields come first, then each
 * instrument is synthesized and described, then each pattern is packed into bytes. The records
 * hold raw pointers into vectors owned by the same SongModule, so those vectors get their final
 * size before an address is taken. A recipe that fails ends the build early and leaves the module
 * partly filled.
 */
#include "tools/mkassets/song_build.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// A DOS-style source name for the record: up to 8 letters or digits of the name and ".smp".
void SourceName(const std::string& name, char (&out)[13]) {
    std::string base;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) && base.size() < 8)
            base += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (base.empty())
        base = "sample";
    // At most 8 + 4 = 12 characters, so the 13th byte stays zero. "Bass Drum 1" becomes
    // "bassdrum.smp".
    const std::string file = base + ".smp";
    std::memset(out, 0, sizeof out);
    std::memcpy(out, file.data(), file.size());
}

} // namespace

std::vector<byte> PackPattern(const SongPattern& pattern, int channels) {
    std::vector<byte> out;
    for (int row = 0; row < SongRows; ++row) {
        for (int ch = 0; ch < channels; ++ch) {
            const SongCell& c = pattern.Cells[static_cast<std::size_t>(row * channels + ch)];
            const bool effect = c.Command != 0 || c.Param != 0;
            // The channel sits in the low four bits, which limits a pattern to 16 channels; the
            // high bits tell which fields follow. A note and a volume on channel 2 give 0xA2, then
            // the note byte, then the volume byte.
            byte flag = static_cast<byte>(ch);
            flag |= c.Note ? 0x80 : 0;
            flag |= c.Inst ? 0x40 : 0;
            flag |= c.Volume != SongNoVolume ? 0x20 : 0;
            flag |= effect ? 0x10 : 0;
            // Skipping empty cells also keeps zero free as the row's end mark, since a flag that
            // is written has a high bit set.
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
        out.push_back(0);
    }
    return out;
}

bool BuildSong(const SongText& song, SongModule& out, std::string& error) {
    DSMSong& s = out.Module.Song;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.SongName, song.Title.data(), std::min<std::size_t>(song.Title.size(), 27));
    s.NumOrders = static_cast<word>(song.Orders.size());
    s.NumSamples = static_cast<word>(song.Instruments.size());
    s.NumPatterns = static_cast<word>(song.Patterns.size());
    s.NumChannels = static_cast<word>(song.Channels);
    s.GlobalVolume = 64;
    s.MasterVolume = static_cast<byte>(song.MasterVolume);
    s.InitTempo = static_cast<byte>(song.Speed);
    s.InitBPM = static_cast<byte>(song.BPM);
    std::fill(std::begin(s.ChanMap), std::end(s.ChanMap), byte{0x40});
    std::copy(song.Balance.begin(), song.Balance.end(), s.ChanMap);
    std::fill(std::begin(s.Orders), std::end(s.Orders), byte{0xFF});
    std::copy(song.Orders.begin(), song.Orders.end(), s.Orders);

    // Sized once here: growing Insts inside the loop could move the records that Module.Inst
    // already points to.
    out.Insts.assign(song.Instruments.size(), DSMInst{});
    out.SampleData.assign(song.Instruments.size(), {});
    for (std::size_t k = 0; k < song.Instruments.size(); ++k) {
        const SongInstrument& in = song.Instruments[k];
        SynthSample sample;
        std::string why;
        if (!Synthesize(in.Recipe, in.Params, sample, why)) {
            error = "line " + std::to_string(in.Line) + ": instrument " + std::to_string(k + 1) +
                    ": " + why;
            return false;
        }
        // The bytes move to their final owner before Length and Address are read from them.
        out.SampleData[k] = std::move(sample.Data);
        DSMInst& d = out.Insts[k];
        SourceName(in.Name, d.FileName);
        d.Flags =
            static_cast<word>((sample.Looped ? DSMInstLooped : 0) |
                              (in.Signed ? DSMInstSigned : 0) | (in.Delta ? DSMInstDelta : 0));
        d.Volume = in.Volume;
        d.Length = static_cast<std::uint32_t>(out.SampleData[k].size());
        d.LoopStart = sample.LoopStart;
        d.LoopEnd = sample.LoopEnd;
        d.Address = out.SampleData[k].data();
        d.MidCRate = sample.MidCRate;
        // Integer division drops the fraction: a rate of 16000 gives 223.
        d.Period = static_cast<word>(3579364 / sample.MidCRate);
        std::memcpy(d.SampleName, in.Name.data(), std::min<std::size_t>(in.Name.size(), 27));
        out.Module.Inst[k] = &d;
    }

    out.PattData.assign(song.Patterns.size(), {});
    out.Patts.assign(song.Patterns.size(), DSMPatt{});
    for (std::size_t k = 0; k < song.Patterns.size(); ++k) {
        out.PattData[k] = PackPattern(song.Patterns[k], song.Channels);
        // The length counts two bytes more than the packed data: a pattern with no events packs to
        // 64 row ends and gets 66.
        out.Patts[k].Length = static_cast<word>(out.PattData[k].size() + 2);
        out.Patts[k].Data = out.PattData[k].data();
        out.Module.Patt[k] = &out.Patts[k];
    }
    return true;
}
