// The PC's real-time clock follows the sound output's play position. A sound device keeps
// its own time, off the host's steady clock by parts per million, more for a USB or Bluetooth
// device or a file that takes frames as fast as it likes. A card makes its frames by the PC's
// clock (the Gravis Ultrasound on its timer) or by the play position (the Sound Blasters), and
// the song times the scenes; were the PC's clock the host's, the frames made and the frames
// taken would drift apart until the output ran dry or overflowed.
//
// So the PC's clock is steered: how far it runs ahead of what the output has taken, against
// where the two stood when they were last in step, sets its speed (a proportional-integral
// loop, critically damped, settling in under a second). The integral comes to hold
// the device's own pace, so a fixed difference leaves no lasting error. The output's frames are
// never changed: no frame is resampled, dropped or played twice.
#include "pc/devices.h"
#include "pc/host.h"

#include <algorithm>

namespace {

// The loop's natural frequency, in radians per second, and its gains: critical damping.
constexpr double Omega = 6.0;
constexpr double Proportional = 2 * Omega;
constexpr double IntegralGain = Omega * Omega;
// The PC's clock never runs slower or faster than this against the host's.
constexpr double SlowestSpeed = 0.5;
constexpr double FastestSpeed = 2.0;
// A device that takes nothing for this long has stopped (a sound server that suspended it, a
// page in the background): the clock runs on at the device's last pace until it goes on.
constexpr double StallSeconds = 0.25;

AudioOut* Followed = nullptr;
std::uint32_t Rate = 0;
// Waiting for the output's next frame, from the play position WaitFrom; then the play
// position and the PC's clock when the two were last in step.
bool Waiting = true;
std::uint64_t WaitFrom = 0;
std::uint64_t BaseFrames = 0;
double BasePc = 0;
double LastHost = 0; // the host's clock at the last step
double Integral = 0; // seconds ahead, summed over host seconds
std::uint64_t LastPlayed = 0;
double LastMoved = 0;      // the host's clock when the play position last moved
double IntegralAtMove = 0; // and the sum then

void Follow(AudioOut* out, std::uint32_t rate) {
    Followed = out;
    Rate = rate;
    Integral = 0;
    FollowRebase();
}

// Forwards every call to the host's output; while it lives, the clock follows it.
struct FollowedAudio : AudioOut {
    std::unique_ptr<AudioOut> Inner;
    explicit FollowedAudio(std::unique_ptr<AudioOut> inner) : Inner(std::move(inner)) {}
    FollowedAudio(const FollowedAudio&) = delete;
    FollowedAudio& operator=(const FollowedAudio&) = delete;
    ~FollowedAudio() override {
        if (Followed == this)
            Followed = nullptr;
    }
    std::uint64_t FramesPlayed() override { return Inner->FramesPlayed(); }
    void Write(const void* frames, std::uint32_t count) override { Inner->Write(frames, count); }
    void SetPaused(bool paused) override { Inner->SetPaused(paused); }
    void Discard() override { Inner->Discard(); }
    std::uint32_t WantedLead() const override { return Inner->WantedLead(); }
};

} // namespace

void FollowRebase() {
    Waiting = true;
    WaitFrom = Followed != nullptr ? Followed->FramesPlayed() : 0;
}

double FollowSpeed(double pcSeconds, double hostSeconds) {
    if (Followed == nullptr)
        return 1.0;
    const std::uint64_t played = Followed->FramesPlayed();
    const auto speed = [] {
        return std::clamp(1.0 - IntegralGain * Integral, SlowestSpeed, FastestSpeed);
    };
    if (Waiting) {
        // A device starts, or goes on, a little after it is asked to: the two are in step
        // from its first frame.
        if (played == WaitFrom)
            return speed();
        Waiting = false;
        BaseFrames = played;
        BasePc = pcSeconds;
        LastHost = hostSeconds;
        LastPlayed = played;
        LastMoved = hostSeconds;
        IntegralAtMove = Integral;
        return speed();
    }
    if (played != LastPlayed) {
        LastPlayed = played;
        LastMoved = hostSeconds;
        IntegralAtMove = Integral;
    } else if (hostSeconds - LastMoved > StallSeconds) {
        Integral = IntegralAtMove;
        Waiting = true;
        WaitFrom = played;
        return speed();
    }
    const double dt = std::max(0.0, hostSeconds - LastHost);
    LastHost = hostSeconds;
    const double ahead = (pcSeconds - BasePc) - static_cast<double>(played - BaseFrames) / Rate;
    const double integral = Integral + ahead * dt;
    const double wanted = 1.0 - Proportional * ahead - IntegralGain * integral;
    const double steered = std::clamp(wanted, SlowestSpeed, FastestSpeed);
    // At a limit the sum stands still, so the loop does not wind up beyond it.
    if (steered == wanted)
        Integral = integral;
    return steered;
}

std::unique_ptr<AudioOut> PcOpenAudio(const AudioFormat& format) {
    std::unique_ptr<AudioOut> inner = PcHost().OpenAudio(format);
    if (inner == nullptr)
        return nullptr;
    auto out = std::make_unique<FollowedAudio>(std::move(inner));
    Follow(out.get(), format.Rate);
    return out;
}
