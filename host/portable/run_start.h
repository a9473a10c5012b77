// Where a run of the demo is shown from, for every host that shows one. A run can be shown
// from any moment on: the PC then runs from power-on in virtual time with nothing presented
// and nothing played, and at the first retrace at or after that moment, once the scene asked
// for has started, the run reaches its start: it is shown and heard from there, in real time
// where the host runs in it. A seek ends the run, and the next run goes from power-on to the
// moment the seek leads to.
#pragma once

#include "pc/host.h"

struct CatchUpAudio;

enum class Seek {
    None,
    Back,          // 10 s back
    Forward,       // 10 s on
    PreviousScene, // to the start of the scene before
    NextScene,     // to the start of the scene after
    Restart,       // from power-on
    Step,          // while paused: one retrace on
};

struct SeekRequest {
    Seek To = Seek::None;
    Ticks From = 0;      // the PC time it was asked at
    bool Paused = false; // asked while paused: the next run is shown paused
    // Back, Forward and the scenes: how many steps, the presses of the same kind in quick
    // succession summed (each the other way counts -1).
    int Times = 1;
};

// Another seek key pressed before the run has ended for seek: one of the same kind adds to
// it; any other is dropped.
void AddSeek(SeekRequest& seek, Seek more);

struct RunStart {
    Ticks At = 0;        // shown from the first retrace at or after this PC time
    int Scene = 0;       // and not before this scene has started (0 for any)
    bool Paused = false; // shown paused, as the run before it was when the seek was asked
};

inline constexpr Ticks SceneUnseen = ~Ticks{0};

// A run on its way to its start and on to its end.
struct RunProgress {
    RunStart Start;
    bool ReachedStart = true; // shown and heard from here on
    int Scene = 0;            // the scene that runs, 1 to 6; 0 before the first
    // When each scene started, in this run or one before it (SceneUnseen for none yet).
    Ticks SceneStarts[7] = {SceneUnseen, SceneUnseen, SceneUnseen, SceneUnseen,
                            SceneUnseen, SceneUnseen, SceneUnseen};
};

// The first run, before the PC powers on: shown from start, at once when that is power-on.
void PlanRun(RunProgress& run, const RunStart& start);

// The run after a seek, before the PC powers on again: shown from where the seek leads, at
// its first retrace at the earliest. The scenes' starts are kept.
void PlanRunAfterSeek(RunProgress& run, const SeekRequest& seek);

// Where a seek leads from the run it ended: 10 s back or on, the start of the scene before
// or after (a scene not seen yet is run up to: the run starts once it has started), the
// next retrace, or power-on.
RunStart StartAfterSeek(const RunProgress& run, const SeekRequest& seek);

// A scene has started at PC time now: its start is kept for seeks.
void RunSceneStarted(RunProgress& run, int scene, Ticks now);

// At a retrace, before anything is shown: true at the one retrace at which the run reaches
// its start.
bool RunReachesStart(RunProgress& run, Ticks now);

// A run that has reached its start is shown in this order: the PC's clock turns to real
// time (where the host runs in it), then the sound starts from the present play position,
// paused when the run is shown paused.
void StartShowing(bool realTime, CatchUpAudio* sound, bool paused);

// Pauses or resumes the PC and its sound (nullptr for none). The sound stops first and
// starts last, so the card finds its position where it was.
void PauseRun(AudioOut* sound, bool paused);
