// Renders whole songs to 44,100 Hz 16-bit stereo PCM as the Gravis Ultrasound device plays
// them (linear interpolation), and openmpt123 rendering the same files with linear
// interpolation, all timed by wall clock in the same run. The demo's song is used when the
// build has made it; a four-minute eight-channel song is built here. After the benchmarks a
// summary compares the best times with the targets: at least 3x faster than openmpt123, and
// a four-minute song in under 0.25 s. The mixers are also timed alone, in voice-frames a
// second, with each set of their loops the processor runs (avx2, sse2, plain).
#include "music/kit.h"
#include "music/mixer.h"
#include "music/mixer_kernels.h"
#include "music/writer.h"
#include "tests/support/test_host.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- A long song built in code ----------------------------------------------------------

struct BuiltSong {
    // Module holds raw pointers to the instruments and patterns that the vectors below own, so the
    // whole struct must stay alive while Module is in use.
    DSM Module{};
    std::vector<std::unique_ptr<DSMInst>> Insts;
    // Growing the outer vector moves the inner ones but leaves their heap buffers where they are,
    // so addresses taken from data() stay valid.
    std::vector<std::vector<std::int8_t>> Data;
    std::vector<std::unique_ptr<DSMPatt>> Patts;
    std::vector<std::vector<byte>> Rows;
};

// A linear congruential generator that wraps at 32 bits and updates the caller's seed. It returns
// the top byte, 0 to 255, because the low bits repeat after short cycles. The same starting seed
// gives the same sequence, so the songs and mixer data are equal from run to run.
std::uint32_t Noise(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
}

// Equal loop points, such as 0 and 0, make a one-shot sample. Slots count from 0 in call order,
// while pattern events number instruments from 1, so the order of the calls matters.
void AddInst(BuiltSong& s, std::vector<std::int8_t> data, std::uint32_t loopStart,
             std::uint32_t loopEnd, word rate) {
    auto inst = std::make_unique<DSMInst>();
    inst->Flags = DSMInstSigned | (loopEnd > loopStart ? DSMInstLooped : 0);
    inst->Volume = 64;
    inst->Length = static_cast<std::uint32_t>(data.size());
    inst->LoopStart = loopStart;
    inst->LoopEnd = loopEnd;
    inst->MidCRate = rate;
    inst->Period = 428;
    // The length was taken above because this move empties data. The address must then come from
    // the stored vector.
    s.Data.push_back(std::move(data));
    inst->Address = s.Data.back().data();
    // The slot index is the count before this instrument is added, so this has to come before the
    // push_back.
    s.Module.Inst[s.Insts.size()] = inst.get();
    s.Insts.push_back(std::move(inst));
}

// Makes a signed 8-bit sample: shape 0 is a sine, 1 a saw, 2 a square, and other values noise. The
// looped sounds use a length that is a multiple of the period, such as 512 / 64 = 8 whole cycles,
// so the loop joins without a step. Noise ignores the phase, so its period of 1 just keeps the
// modulo valid.
std::vector<std::int8_t> Wave(std::uint32_t length, std::uint32_t period, int shape, double decay) {
    std::vector<std::int8_t> d(length);
    std::uint32_t seed = 7;
    for (std::uint32_t i = 0; i < length; ++i) {
        const double ph = static_cast<double>(i % period) / period;
        double v = shape == 0   ? std::sin(ph * 6.283185307)
                   : shape == 1 ? 2 * ph - 1
                   : shape == 2 ? (ph < 0.5 ? 0.6 : -0.6)
                                : (static_cast<double>(Noise(seed)) - 128) / 128;
        // The level falls towards e^-decay at the end: with decay 4, sample 1500 of 3000 is scaled
        // by e^-2, about 0.14. Decay 0 keeps it level, as a loop needs.
        v *= std::exp(-decay * i / length);
        // v lies within -1 to 1, so the result stays within -100 to 100 and fits the signed byte.
        d[i] = static_cast<std::int8_t>(std::lround(v * 100));
    }
    return d;
}

// Eight channels (or sixteen, the second eight an octave up and two rows later) at speed 6
// and 125 BPM: 32 orders of 64 rows, 245.76 seconds. Written to path; false on failure.
bool WriteLongSong(int channels, const std::string& path) {
    BuiltSong s;
    DSMSong& g = s.Module.Song;
    std::snprintf(g.SongName, sizeof g.SongName, "render bench");
    g.NumChannels = static_cast<word>(channels);
    g.MasterVolume = 48;
    g.GlobalVolume = 64;
    g.InitTempo = 6;
    // A tick lasts 2.5 / 125 = 0.02 s, so a row of 6 ticks takes 0.12 s and 32 * 64 rows take
    // 245.76 s.
    g.InitBPM = 125;
    g.NumOrders = 32;
    const byte balance[8] = {0x40, 0x30, 0x50, 0x40, 0x10, 0x70, 0x20, 0x60};
    std::copy(balance, balance + 8, g.ChanMap);
    std::copy(balance, balance + 8, g.ChanMap + 8);
    AddInst(s, Wave(3000, 60, 0, 4), 0, 0, 16000);    // 1 kick
    AddInst(s, Wave(4000, 1, 3, 5), 0, 0, 16000);     // 2 snare
    AddInst(s, Wave(1500, 1, 3, 8), 0, 0, 22050);     // 3 hat
    AddInst(s, Wave(512, 64, 1, 0), 0, 512, 8363);    // 4 bass saw
    AddInst(s, Wave(1024, 32, 2, 0), 0, 1024, 8363);  // 5 square
    AddInst(s, Wave(8192, 128, 0, 0), 0, 8192, 8363); // 6 pad
    for (int p = 0; p < 16; ++p) {
        std::vector<byte> rows;
        for (int r = 0; r < 64; ++r) {
            const auto ev = [&](int ch, int note, int inst, int vol, int cmd = -1, int par = 0) {
                // The channel sits below bit 4, so it must be under 16 or it would set the command
                // flag. 0xE0 announces the note, instrument and volume bytes. Command 0 is a real
                // command, which is why -1 stands for none.
                rows.push_back(static_cast<byte>(ch | 0xE0 | (cmd >= 0 ? 0x10 : 0)));
                rows.push_back(static_cast<byte>(note));
                rows.push_back(static_cast<byte>(inst));
                rows.push_back(static_cast<byte>(vol));
                if (cmd >= 0) {
                    rows.push_back(static_cast<byte>(cmd));
                    rows.push_back(static_cast<byte>(par));
                }
            };
            for (int half = 0; half * 8 < channels; ++half) {
                // Adding 64 keeps the modulo from going negative: for the second half, row 0 gives
                // q = 62 and row 2 gives q = 0, so its beat starts two rows late.
                const int c = half * 8, q = (r + 64 - 2 * half) % 64, up = 12 * half;
                // The root climbs two semitones a pattern and starts again after four: 37, 39, 41,
                // 43.
                const int root = 37 + (p % 4) * 2 + up;
                if (q % 8 == 0)
                    ev(c + 0, 49, 1, 64);
                if (q % 8 == 4)
                    ev(c + 1, 49, 2, 56);
                if (q % 2 == 0)
                    ev(c + 2, 61, 3, 40);
                if (q % 2 == 0)
                    ev(c + 3, root + (q % 16 == 8 ? 7 : 0), 4, 52);
                if (q % 16 == 0) {
                    ev(c + 4, root + 24, 6, 40, 0x0A, 0x01);
                    ev(c + 5, root + 28, 6, 40, 0x0A, 0x01);
                }
                // Stepping by 5 modulo 12 gives offsets 0, 5, 10, 3, 8 and so on, through all
                // twelve semitones before repeating. This channel gets a new note on every row, a
                // steady load for the mixer.
                ev(c + 6, root + 24 + (q * 5) % 12, 5, 36, 0x04, 0x46);
                if (q % 4 == 0)
                    ev(c + 7, root + 31, 5, 30, 0x00, 0x47);
            }
            // A zero byte ends the row, even one without events. It can't be mistaken for an
            // event, whose first byte has the 0xE0 bits set.
            rows.push_back(0);
        }
        auto patt = std::make_unique<DSMPatt>();
        // The size has to be read before rows is moved away below.
        patt->Length = static_cast<word>(rows.size() + 2);
        s.Rows.push_back(std::move(rows));
        patt->Data = s.Rows.back().data();
        s.Module.Patt[p] = patt.get();
        s.Patts.push_back(std::move(patt));
    }
    // The sixteen patterns are played twice to fill the 32 orders.
    for (int o = 0; o < 32; ++o)
        g.Orders[o] = static_cast<byte>(o % 16);
    return DSMWriteFile(s.Module, path.c_str());
}

// ---- Rendering ---------------------------------------------------------------------------

struct Render {
    // Shared between RenderSong's loop and its listener: the listener counts frames and sets Done,
    // and the loop waits for it.
    std::uint64_t Frames = 0;
    byte LastOrder = 0;
    bool Done = false;
    std::int64_t Checksum = 0;
};

// The song once through on the Gravis Ultrasound, in virtual time. Returns the frames made.
std::uint64_t RenderSong(const std::string& path) {
    Render r;
    TestHost host;
    // r is declared before host, so the reference captured here stays valid for as long as the
    // host can call the listener.
    host.Listener = [&r](const AudioFormat&, const void* frames, std::uint32_t count) {
        const byte order = DSMGetMusicInfo()->OrderPosition;
        // The song has ended when the order returns to 0 from another one, as in 0, 1, ... 31, 0.
        // The opening blocks at order 0 don't count as an end, because LastOrder is still 0. The
        // block that shows the return is left out of the total, so the length is exact to within a
        // block. A song needs at least two orders for this test to work.
        if (order == 0 && r.LastOrder != 0)
            r.Done = true;
        r.LastOrder = order;
        if (r.Done)
            return;
        r.Frames += count;
        r.Checksum += static_cast<const std::int16_t*>(frames)[0];
    };
    PcPowerOn(host);
    DSMCard card{};
    card.CardID = 5;
    // A return of 0 frames, here or when loading fails, is what BM_Ours reports as an error.
    if (DSMInit(&card) != 0)
        return 0;
    DSM* module = DSMLoad(path.c_str(), 0);
    if (module == nullptr) {
        DSMDone();
        return 0;
    }
    DSMSetupVoices(module->Song.NumChannels, module->Song.MasterVolume);
    DSMPlayMusic(module);
    // Done changes only in the listener, so this loop relies on PcIdle driving the playback that
    // calls it.
    while (!r.Done)
        PcIdle();
    DSMStopMusic();
    DSMDone();
    // The module is freed last, once playback has stopped and the driver is shut down, since both
    // work from its samples and patterns.
    DSMFree(module);
    benchmark::DoNotOptimize(r.Checksum);
    return r.Frames;
}

// Succeeds only on exit status 0, so a missing program, for which the shell returns a nonzero
// status, counts as a failure too.
bool RenderWithOpenmpt(const std::string& path) {
    const std::string cmd = "openmpt123 --batch --quiet --stdout --samplerate 44100 "
                            "--channels 2 --no-float --filter 2 --dither 0 '" +
                            path + "' > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The shortest wall and processor times of each benchmark, in seconds. Processor time is
// shown beside wall time because it does not depend on what else the machine runs.
std::map<std::string, double> Best, BestCpu;
// Keyed by the bare song name, whereas Best and BestCpu put "ours " or "openmpt123 " before it.
std::map<std::string, double> SongSeconds;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The totals are cumulative, so callers subtract an earlier reading. With RUSAGE_CHILDREN they
// cover children already waited for, which std::system has done by the time it returns.
double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// emplace leaves an existing entry alone, so later times only lower it: 0.21, 0.19, 0.25 leaves
// 0.19.
void Note(std::map<std::string, double>& best, const std::string& name, double s) {
    auto [it, fresh] = best.emplace(name, s);
    if (!fresh)
        it->second = std::min(it->second, s);
}

void BM_Ours(benchmark::State& state, std::string name, std::string path) {
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds(RUSAGE_SELF);
        const std::uint64_t frames = RenderSong(path);
        Note(Best, "ours " + name, Seconds(t));
        Note(BestCpu, "ours " + name, CpuSeconds(RUSAGE_SELF) - cpu);
        if (frames == 0) {
            state.SkipWithError("the song does not render");
            return;
        }
        SongSeconds[name] = static_cast<double>(frames) / 44100;
        state.counters["song_s"] = SongSeconds[name];
    }
}

void BM_Openmpt(benchmark::State& state, std::string name, std::string path) {
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds(RUSAGE_CHILDREN);
        if (!RenderWithOpenmpt(path)) {
            state.SkipWithError("openmpt123 failed or is missing");
            // Nothing is noted for a failed run, so a song openmpt123 never rendered has no entry
            // and the summary passes over it.
            return;
        }
        Note(Best, "openmpt123 " + name, Seconds(t));
        Note(BestCpu, "openmpt123 " + name, CpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
}

// The mixer alone: eight looped voices at different pitches and balances, one second of
// 44,100 Hz frames per iteration in player-tick-sized calls, with one set of the mixer's loops.
// Items are voice-frames.
struct MixBench {
    // Inst points into Data and the voices point to Inst, so a MixBench must stay where it was
    // built and not be copied.
    std::vector<std::int8_t> Data;
    DSMInst Inst{};
    DSMVoice Voices[8]{};

    MixBench() : Data(8192) {
        std::uint32_t seed = 3;
        for (std::int8_t& b : Data)
            b = static_cast<std::int8_t>(Noise(seed) - 128);
        Inst.Flags = DSMInstSigned | DSMInstLooped;
        Inst.Length = Inst.LoopEnd = static_cast<std::uint32_t>(Data.size());
        Inst.LoopStart = 1000;
        Inst.Address = Data.data();
        for (int v = 0; v < 8; ++v) {
            Voices[v].Inst = &Inst;
            Voices[v].Playing = true;
            Voices[v].Period = static_cast<word>(113 + 150 * v);
            Voices[v].Volume = 48;
            Voices[v].Balance = static_cast<byte>(0x10 * v);
        }
    }
};

void BM_MixGUS(benchmark::State& state, const MixKernels* kernels) {
    MixBench b;
    // A player tick at 125 BPM is 44,100 / 50 = 882 frames, with two samples each. Fifty such
    // calls make the second of sound.
    std::vector<std::int16_t> out(882 * 2);
    for (auto _ : state) {
        for (int tick = 0; tick < 50; ++tick)
            MixGUSWith(*kernels, b.Voices, 8, GUSMixRate, out.data(), 882);
        benchmark::DoNotOptimize(out.data());
    }
    // One iteration counts as 8 * 50 * 882 = 352,800 voice-frames.
    state.SetItemsProcessed(state.iterations() * 8 * 50 * 882);
}

// The Sound Blaster 16's mix: stereo, at the same rate.
void BM_MixSB(benchmark::State& state, const MixKernels* kernels) {
    MixBench b;
    std::vector<byte> out(882 * 2);
    for (auto _ : state) {
        for (int tick = 0; tick < 50; ++tick)
            MixSBWith(*kernels, b.Voices, 8, 44100, true, 48, out.data(), 882);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 8 * 50 * 882);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> songs;
    const std::string kiksa = std::string(DATA_DIR) + "/kiksa.tav";
    if (std::filesystem::exists(kiksa))
        songs.emplace_back("kiksa", kiksa);
    // --write-songs DIR: only writes the built songs (long8.dsm, long16.dsm) for the
    // whole-process comparison in bench/render_speed.sh.
    if (argc == 3 && std::string(argv[1]) == "--write-songs") {
        // This runs before benchmark::Initialize, so the benchmark library never sees the option.
        for (const int channels : {8, 16}) {
            const std::string path =
                std::string(argv[2]) + "/long" + std::to_string(channels) + ".dsm";
            if (!WriteLongSong(channels, path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    std::string longSong =
        (std::filesystem::temp_directory_path() / "music_render_long.dsm").string();
    if (WriteLongSong(8, longSong))
        songs.emplace_back("long8", longSong);
    else
        longSong.clear();
    for (const auto& [name, path] : songs) {
        benchmark::RegisterBenchmark(("render/ours/" + name).c_str(), BM_Ours, name, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        // Real time is needed here because the work is done in a child process, whose processor
        // time the library doesn't count by default.
        benchmark::RegisterBenchmark(("render/openmpt123/" + name).c_str(), BM_Openmpt, name, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
    const MixPathList paths = MixPathsHere();
    for (std::size_t p = 0; p < paths.Count; ++p) {
        const std::string path = paths.Paths[p]->Name;
        benchmark::RegisterBenchmark(("mix/gus/8voices/" + path).c_str(), BM_MixGUS, paths.Paths[p])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("mix/sb16/8voices/" + path).c_str(), BM_MixSB, paths.Paths[p])
            ->Unit(benchmark::kMillisecond);
    }
    // All benchmarks must be registered before this point to be run. A filter on the command line
    // can leave some out, so the summary below checks what was really timed.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool met = true, metCpu = true, compared = false;
    std::printf("\n%-6s %8s | %8s %10s %7s | %8s %10s %7s\n", "song", "length", "ours",
                "openmpt123", "speedup", "ours cpu", "openmpt123", "speedup");
    for (const auto& [name, path] : songs) {
        const std::string ours = "ours " + name, theirs = "openmpt123 " + name;
        if (!Best.count(ours) || !Best.count(theirs))
            continue;
        const double wall = Best[theirs] / Best[ours], cpu = BestCpu[theirs] / BestCpu[ours];
        std::printf("%-6s %7.2fs | %7.4fs %9.4fs %6.1fx | %7.4fs %9.4fs %6.1fx\n", name.c_str(),
                    SongSeconds[name], Best[ours], Best[theirs], wall, BestCpu[ours],
                    BestCpu[theirs], cpu);
        // Times are scaled to a common length: 245.76 s of song gives 240 / 245.76, about 0.98,
        // and a one-minute song would give 4.
        const double scale = 240 / SongSeconds[name]; // to four minutes of song
        compared = true;
        met = met && wall >= 3 && Best[ours] * scale < 0.25;
        metCpu = metCpu && cpu >= 3 && BestCpu[ours] * scale < 0.25;
    }
    // Without this flag, met would still hold its starting value of true when no song was
    // compared.
    if (compared)
        std::printf("in-process render against a whole openmpt123 process, which flatters ours "
                    "(bench/render_speed.sh compares whole processes); 3x and four minutes of "
                    "song under 0.25 s: wall clock %s, processor time %s\n",
                    met ? "met" : "NOT met", metCpu ? "met" : "NOT met");
    else
        std::printf("targets not checked: no song was rendered by both\n");
    // The name was cleared if writing failed, so only a song that was fully written is removed.
    if (!longSong.empty())
        std::filesystem::remove(longSong);
    return 0;
}
