/*
 * Plans where a run starts to be shown, and tells when it gets there. PlanRun or PlanRunAfterSeek
 * sets the target, RunSceneStarted records the scenes as they pass, and RunReachesStart checks
 * both time and scene at each retrace. StartShowing and PauseRun then act on the PC's clock and
 * the sound.
 */
#include "host/portable/run_start.h"

#include "host/portable/catch_up_audio.h"
#include "pc/pc.h"

#include <algorithm>

void PlanRun(RunProgress& run, const RunStart& start) {
    run.Start = start;
    run.ReachedStart = start.At == 0 && start.Scene == 0;
    run.Scene = 0;
}

void PlanRunAfterSeek(RunProgress& run, const SeekRequest& seek) {
    // Must come before Scene is cleared: the scene seeks count from the scene the ended run was
    // in.
    run.Start = StartAfterSeek(run, seek);
    run.ReachedStart = false;
    run.Scene = 0;
}

void AddSeek(SeekRequest& seek, Seek more) {
    // Kind 0, which is Restart, Step and None, never adds up.
    const auto kind = [](Seek s) {
        return s == Seek::Back || s == Seek::Forward              ? 1
               : s == Seek::PreviousScene || s == Seek::NextScene ? 2
                                                                  : 0;
    };
    if (kind(more) == 0 || kind(more) != kind(seek.To))
        return;
    // Forward, Forward, Back gives 1 + 1 - 1 = 1. The count may reach zero or go below it, which
    // turns the direction round.
    seek.Times += more == seek.To ? 1 : -1;
}

RunStart StartAfterSeek(const RunProgress& run, const SeekRequest& seek) {
    const Ticks step = 10 * Ticks{PitHz};
    RunStart start;
    start.Paused = seek.Paused;
    // Steps on, less those back.
    const std::int64_t on = seek.To == Seek::Back || seek.To == Seek::PreviousScene
                                ? -std::int64_t{seek.Times}
                                : seek.Times;
    switch (seek.To) {
    case Seek::Back:
    case Seek::Forward: {
        // Signed, so that a result before power-on can be seen and becomes 0: 10 s back from 4 s
        // gives -6 s.
        const std::int64_t to = static_cast<std::int64_t>(seek.From) + on * std::int64_t{step};
        start.At = to > 0 ? static_cast<Ticks>(to) : 0;
        break;
    }
    case Seek::PreviousScene:
    case Seek::NextScene: {
        // From scene 2, three steps back give -1, which becomes scene 1; steps past the last stay
        // at 6.
        const int scene = static_cast<int>(std::clamp<std::int64_t>(run.Scene + on, 1, 6));
        if (run.SceneStarts[scene] != SceneUnseen) {
            start.At = run.SceneStarts[scene];
        } else {
            // No start time is known, so the run must pass both the present time and the scene's
            // start.
            start.At = seek.From;
            start.Scene = scene;
        }
        break;
    }
    case Seek::Step:
        start.At = seek.From + 1; // the next retrace
        break;
    case Seek::Restart:
    case Seek::None:
        break;
    }
    return start;
}

void RunSceneStarted(RunProgress& run, int scene, Ticks now) {
    run.Scene = scene;
    // Only the first sighting is stored, so a rerun does not move the point that seeks lead to.
    if (scene >= 1 && scene <= 6 && run.SceneStarts[scene] == SceneUnseen)
        run.SceneStarts[scene] = now;
}

bool RunReachesStart(RunProgress& run, Ticks now) {
    if (run.ReachedStart || now < run.Start.At || run.Scene < run.Start.Scene)
        return false;
    run.ReachedStart = true;
    return true;
}

void StartShowing(bool realTime, CatchUpAudio* sound, bool paused) {
    if (realTime)
        PcSetTimeMode(TimeMode::Real);
    if (sound != nullptr)
        sound->StartPlaying(paused);
}

void PauseRun(AudioOut* sound, bool paused) {
    if (paused && sound != nullptr)
        sound->SetPaused(true);
    PcSetPaused(paused);
    if (!paused && sound != nullptr)
        sound->SetPaused(false);
}
