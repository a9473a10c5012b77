// The demo: its start-up, six scenes timed by the music, shutdown and credits, on the
// emulated PC that the caller has powered on with its host.
#pragma once

#include <cstdint>
#include <cstdio>

// Why a run ended with status 1.
enum class DemoFailureKind {
    NoSetup,       // SOUND.CFG missing or shorter than a record
    NoDevice,      // the card did not start: its host output did not open
    FileMissing,   // a reader could not open its file; the process then exits
    SongNotLoaded, // the song's file did not load
};

struct DemoFailure {
    DemoFailureKind Kind;
    const char* File = nullptr; // the file, for FileMissing and SongNotLoaded
    std::int16_t Status = 0;    // the sound kit's DSMStatus, for SongNotLoaded
};

// What the caller learns of a run, and where the credits go. A caller overrides the hooks it
// needs; its object carries whatever state they use.
class DemoHooks {
  public:
    virtual ~DemoHooks() = default;
    // 1 to 6, as each scene starts.
    virtual void SceneStarted(int scene);
    // Writes the credits' code page 437 bytes; by default to standard output as they are.
    virtual void WriteCredits(const char* text);
    // Every failure the run ends on, once, after the demo has given back what it started:
    // before RunDemo returns 1, or before the process exits with status 1 (FileMissing).
    virtual void Failed(const DemoFailure& failure);
};

struct DemoSettings {
    std::FILE* Trace = nullptr; // a line as each scene starts, and at the end
    // Runs on the silent device without reading SOUND.CFG: the same timing, no sound.
    bool Silent = false;
};

// What RunDemo returns for a run that its host ended to run it again (PcRequestRestart):
// no exit status, as the host runs the demo again and ends with that run's.
inline constexpr int DemoRestarted = -1;

// Runs the demo once. Returns the exit status: 0 after the credits, 1 when the sound did not
// start or the song did not load, 128 + the signal when a signal interrupted the run
// (PcInterruptSignal), which then ends after the shutdown order without credits, as it does
// for a restart (DemoRestarted); a reader that cannot open its file ends the process from
// within.
int RunDemo(const DemoSettings& settings, DemoHooks& hooks);

// Gives the demo's data, and that of the timer service and the sound kit, the values they
// have when the program is loaded, and frees the module the last run loaded: for a host that
// runs the demo again in the same process, on a PC powered on again.
void DemoReload();
