/*
 * Synthesizes instrument samples from a recipe name and text parameters. Each recipe first reads
 * its parameters through a shared reader that applies defaults and ranges and remembers the keys
 * asked for, so that leftover keys can be refused. It then computes the wave in floating point,
 * fades the end unless the sound loops, and scales the result to signed bytes. Noise starts from a
 * fixed seed in each call, so equal parameters give equal samples. The drum recipes take a
 * playback rate, while the pitched one derives it from its cycle length.
 */
#include "tools/mkassets/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>

namespace {

constexpr double MiddleC = 261.6255653; // Hz of C-4 with A-4 at 440 Hz
constexpr std::size_t MaxSampleLength = 65534;

// Reads the recipe's parameters: every key must be one the recipe knows, every number must be
// in range; absent keys take their defaults.
struct ParamReader {
    const SynthParams& Params;
    std::string& Error;
    // Filled by Number and Word as they read. Recipes chain their reads with && and put NoOthers
    // last, since a key not yet read would look unknown.
    std::set<std::string> Known;

    bool Number(const std::string& key, double fallback, double min, double max, double& value) {
        Known.insert(key);
        auto it = Params.find(key);
        if (it == Params.end()) {
            value = fallback;
            return true;
        }
        const char* text = it->second.c_str();
        char* end = nullptr;
        value = std::strtod(text, &end);
        // The whole text must be a number, so "12x" fails at the x. strtod also accepts "inf" and
        // "nan", which isfinite turns away.
        if (end == text || *end != '\0' || !std::isfinite(value)) {
            Error = "parameter " + key + " is not a number: " + it->second;
            return false;
        }
        if (value < min || value > max) {
            Error = "parameter " + key + " must be from " + Format(min) + " to " + Format(max);
            return false;
        }
        return true;
    }

    bool Word(const std::string& key, const std::string& fallback,
              const std::vector<std::string>& allowed, std::string& value) {
        Known.insert(key);
        auto it = Params.find(key);
        value = it == Params.end() ? fallback : it->second;
        if (std::find(allowed.begin(), allowed.end(), value) != allowed.end())
            return true;
        Error = "parameter " + key + " cannot be " + value;
        return false;
    }

    // Called after all reads: a key the recipe does not read is a mistake in the text.
    bool NoOthers() {
        for (const auto& [key, value] : Params) {
            if (!Known.contains(key)) {
                Error = "unknown parameter " + key;
                return false;
            }
        }
        return true;
    }

    static std::string Format(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
};

// Fixed-seed noise in -1..1, the same sequence on every run.
struct Noise {
    std::uint32_t State = 0x2545F491u;
    double Next() {
        // Unsigned arithmetic wraps at 32 bits, which is part of the generator.
        State = State * 1664525u + 1013904223u;
        // Dropping the low 8 bits, the least random ones in such a generator, leaves 0 to
        // 16777215. Dividing by 2^23 and subtracting 1 maps that to -1 up to just below 1.
        return static_cast<double>(State >> 8) / 8388608.0 - 1.0;
    }
};

// Scales to a peak of 120 and rounds to signed bytes.
std::vector<std::int8_t> ToBytes(const std::vector<double>& wave) {
    double peak = 0;
    for (double v : wave)
        peak = std::max(peak, std::fabs(v));
    // A silent wave has peak 0 and gets scale 0, which avoids the division. A peak of 1.5 gives
    // scale 80, so the loudest value lands on 120.
    const double scale = peak > 0 ? 120.0 / peak : 0.0;
    std::vector<std::int8_t> out(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const long v = std::lround(wave[i] * scale);
        out[i] = static_cast<std::int8_t>(std::clamp(v, -127L, 127L));
    }
    return out;
}

// The last few milliseconds of a one-shot sound go down to silence, so it ends without a click.
void FadeEnd(std::vector<double>& wave) {
    const std::size_t n = std::min<std::size_t>(64, wave.size());
    // k counts back from the end: the last value is multiplied by 0 and the first faded one by
    // 63/64. Waves shorter than 64 fade over their whole length.
    for (std::size_t k = 0; k < n; ++k)
        wave[wave.size() - 1 - k] *= static_cast<double>(k) / static_cast<double>(n);
}

// A sine that glides from pitch to drop while it dies away, with a short noise click at the front.
bool Kick(ParamReader& p, SynthSample& out) {
    double rate, length, pitch, drop, decay;
    if (!p.Number("rate", 16000, 4000, 44100, rate) ||
        !p.Number("length", 4000, 16, MaxSampleLength, length) ||
        !p.Number("pitch", 160, 20, 2000, pitch) || !p.Number("drop", 45, 20, 2000, drop) ||
        !p.Number("decay", 0.18, 0.005, 5, decay) || !p.NoOthers())
        return false;
    std::vector<double> wave(static_cast<std::size_t>(length));
    Noise noise;
    double phase = 0;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = drop + (pitch - drop) * std::exp(-t / 0.035);
        // The phase is summed step by step because the frequency changes; computing it as
        // frequency times time would bend the glide.
        phase += 2 * std::numbers::pi * f / rate;
        // At the default rate of 16000 the click covers the first 48 samples.
        const double click = t < 0.003 ? 0.4 * noise.Next() : 0.0;
        wave[i] = std::sin(phase) * std::exp(-t / decay) + click;
    }
    FadeEnd(wave);
    out.Data = ToBytes(wave);
    out.MidCRate = static_cast<word>(rate);
    return true;
}

// Mixes a short sine body with brightened noise. The noise parameter sets the shares: 0 leaves
// only the body and 1 only the noise. The decay parameter shapes the noise alone; the body has its
// own fixed decay.
bool Snare(ParamReader& p, SynthSample& out) {
    double rate, length, tone, decay, noisy;
    if (!p.Number("rate", 16000, 4000, 44100, rate) ||
        !p.Number("length", 5000, 16, MaxSampleLength, length) ||
        !p.Number("tone", 190, 40, 2000, tone) || !p.Number("decay", 0.1, 0.005, 5, decay) ||
        !p.Number("noise", 0.7, 0, 1, noisy) || !p.NoOthers())
        return false;
    std::vector<double> wave(static_cast<std::size_t>(length));
    Noise noise;
    double last = 0;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double n = noise.Next();
        const double bright = n - 0.5 * last; // tilts the noise towards the highs
        last = n;
        const double body = std::sin(2 * std::numbers::pi * tone * t) * std::exp(-t / 0.045);
        wave[i] = (1 - noisy) * body + noisy * bright * std::exp(-t / decay);
    }
    FadeEnd(wave);
    out.Data = ToBytes(wave);
    out.MidCRate = static_cast<word>(rate);
    return true;
}

bool Hat(ParamReader& p, SynthSample& out) {
    double rate, length, decay;
    if (!p.Number("rate", 22050, 4000, 44100, rate) ||
        !p.Number("length", 2000, 16, MaxSampleLength, length) ||
        !p.Number("decay", 0.03, 0.002, 5, decay) || !p.NoOthers())
        return false;
    std::vector<double> wave(static_cast<std::size_t>(length));
    Noise noise;
    double x1 = 0, x2 = 0;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = noise.Next();
        // A steady input cancels to 0, while one that flips between 1 and -1 comes out as 4 and
        // -4. ToBytes later brings the level back into range.
        const double high = x - 2 * x1 + x2; // second difference: only the top octaves stay
        x2 = x1;
        x1 = x;
        wave[i] = high * std::exp(-t / decay);
    }
    FadeEnd(wave);
    out.Data = ToBytes(wave);
    out.MidCRate = static_cast<word>(rate);
    return true;
}

// Strength of harmonic h in a waveform of the given shape.
double Harmonic(const std::string& shape, int h) {
    const double x = h;
    if (shape == "sine")
        return h == 1 ? 1.0 : 0.0;
    if (shape == "saw")
        return 1.0 / x;
    if (shape == "square")
        return h % 2 ? 1.0 / x : 0.0;
    // Odd harmonics with alternating signs: 1, -1/9, 1/25 and so on.
    if (shape == "triangle")
        return h % 2 ? (h % 4 == 1 ? 1.0 : -1.0) / (x * x) : 0.0;
    // The sine is zero at each multiple of 4, so harmonics 4, 8, 12 drop out.
    if (shape == "pulse")
        return std::sin(std::numbers::pi * x / 4) / x;
    // organ: a few drawbars
    switch (h) {
    case 1:
        return 1.0;
    case 2:
        return 0.6;
    case 3:
        return 0.35;
    case 4:
        return 0.3;
    case 6:
        return 0.15;
    case 8:
        return 0.12;
    default:
        return 0.0;
    }
}

// A pitched sound built from harmonics, one cycle every `cycle` samples at C-4. Brightness
// and level move from their start values to their end values before the loop; the loop
// holds `loop` whole cycles at the end values, so it repeats without a seam. A detuned second
// voice makes `detune` more cycles than the first across the loop (a slow chorus).
bool Tone(ParamReader& p, SynthSample& out) {
    std::string shape;
    double cycle, cycles, loop, bright, brightEnd, attack, sustain, detune;
    // The order of reads matters: bright must be known before brightend, which uses it as its
    // default. The shape list also guards Harmonic, where an unlisted name would end up as organ.
    if (!p.Word("shape", "saw", {"saw", "square", "triangle", "sine", "pulse", "organ"}, shape) ||
        !p.Number("cycle", 64, 8, 240, cycle) || !p.Number("cycles", 64, 1, 65534, cycles) ||
        !p.Number("loop", 0, 0, 65534, loop) || !p.Number("bright", 12, 0.5, 512, bright) ||
        !p.Number("brightend", bright, 0.5, 512, brightEnd) ||
        !p.Number("attack", 0, 0, 65534, attack) || !p.Number("sustain", 1, 0, 1, sustain) ||
        !p.Number("detune", 0, 0, 64, detune) || !p.NoOthers())
        return false;
    const int period = static_cast<int>(cycle), total = static_cast<int>(cycles);
    const int looped = static_cast<int>(loop), rise = static_cast<int>(attack);
    const int extra = static_cast<int>(detune);
    // Number accepts fractions, so a value that changed in the cast to int was not whole.
    if (period != cycle || total != cycles || looped != loop || rise != attack || extra != detune) {
        p.Error = "cycle, cycles, loop, attack and detune must be whole numbers";
        return false;
    }
    // Testing the loop first keeps total - looped from going negative. Together the tests make the
    // attack end before the loop begins.
    if (looped > total || rise > total - looped) {
        p.Error = "loop and attack must fit in cycles";
        return false;
    }
    if (extra > 0 && looped == 0) {
        p.Error = "detune needs a loop";
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(period) * static_cast<std::size_t>(total);
    if (length > MaxSampleLength) {
        p.Error = "cycle x cycles is longer than 65534 bytes";
        return false;
    }
    // Harmonic h makes h swings per cycle and needs more than two samples for each. A cycle of 64
    // allows 31 harmonics, a cycle of 8 only 3.
    const int top = std::min(period / 2 - 1, 64); // stay below the sample's own Nyquist limit
    // With a loop of 32 and detune 1 the ratio is 33/32, so the second voice makes 33 whole cycles
    // while the first makes 32, and both meet the loop start in phase.
    const double ratio = extra > 0 ? static_cast<double>(looped + extra) / looped : 1.0;
    const int preLoop = (total - looped) * period, attackLen = rise * period;
    std::vector<double> wave(length);
    for (std::size_t i = 0; i < length; ++i) {
        const int n = static_cast<int>(i);
        double level = sustain, cutoff = brightEnd;
        // Samples in the loop skip this block and keep the end values. If the loop fills the whole
        // sound, preLoop is 0 and the division is never reached.
        if (n < preLoop) {
            const double u = static_cast<double>(n) / preLoop;
            // Moves by equal ratios, not equal steps: from 16 to 4 it passes 8 halfway.
            cutoff = bright * std::pow(brightEnd / bright, u);
            if (n < attackLen) {
                level = static_cast<double>(n) / attackLen;
            } else {
                // Reached only when the attack ends before the loop, so the divisor is above zero.
                const double d = static_cast<double>(n - attackLen) / (preLoop - attackLen);
                // Falls fast at first, then levels out: with sustain 0.2 the level halfway is 0.2
                // + 0.8 * 0.25 = 0.4.
                level = sustain + (1 - sustain) * (1 - d) * (1 - d);
            }
        }
        double sum = 0;
        for (int h = 1; h <= top; ++h) {
            const double c = static_cast<double>(h) / cutoff;
            // A smooth low-pass: a harmonic at the cutoff is halved, and one at twice the cutoff
            // drops to 1/17.
            const double g = Harmonic(shape, h) / (1 + c * c * c * c);
            const double w = 2 * std::numbers::pi * h * n / period;
            sum += g * std::sin(w);
            // The second voice runs higher by ratio, so its top harmonics need their own limit or
            // they would fold back as false tones.
            if (extra > 0 && h * ratio < period / 2.0 - 1)
                sum += g * std::sin(w * ratio);
        }
        wave[i] = level * sum;
    }
    // A looped sound must keep its level to the end, or each repeat would dip and jump.
    if (looped == 0)
        FadeEnd(wave);
    out.Data = ToBytes(wave);
    // At this rate one cycle lasts as long as one swing of C-4: a cycle of 64 gives 16744.
    out.MidCRate = static_cast<word>(std::lround(MiddleC * period));
    out.Looped = looped > 0;
    out.LoopStart = out.Looped ? static_cast<std::uint32_t>(preLoop) : 0;
    // The end is exclusive: one past the last sample.
    out.LoopEnd = out.Looped ? static_cast<std::uint32_t>(length) : 0;
    return true;
}

} // namespace

bool Synthesize(const std::string& recipe, const SynthParams& params, SynthSample& out,
                std::string& error) {
    // Clears the result first, so the drum recipes can leave the loop fields at their defaults.
    out = SynthSample{};
    ParamReader reader{params, error, {}};
    if (recipe == "kick")
        return Kick(reader, out);
    if (recipe == "snare")
        return Snare(reader, out);
    if (recipe == "hat")
        return Hat(reader, out);
    if (recipe == "tone")
        return Tone(reader, out);
    error = "unknown recipe " + recipe + " (kick, snare, hat or tone)";
    return false;
}
