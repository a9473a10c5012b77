// The demo: its start-up, six scenes timed by the music, shutdown and credits, on the
// emulated PC that the caller has powered on with its host.
#pragma once

#include <cstdio>

enum class DemoSoundFailure {
    NoSetup,  // SOUND.CFG missing or shorter than a record
    NoDevice, // the card did not start: its host output did not open
};

// What the caller learns of a run, and where the credits go. Every member may be left empty.
struct DemoHooks {
    std::FILE* Trace = nullptr;                // a line as each scene starts, and at the end
    void (*SceneStarted)(int scene) = nullptr; // 1 to 6, as each scene starts
    // Writes the credits' code page 437 bytes; when empty they go to standard output as
    // they are.
    void (*WriteCredits)(const char* text) = nullptr;
    // Called when a reader cannot open its file, after the demo has given back what it
    // started and before the process exits with status 1.
    void (*FileMissing)(const char* file) = nullptr;
    // Called when the sound does not start (status 1): SOUND.CFG holds no record, or the
    // card it names did not open.
    void (*SoundFailed)(DemoSoundFailure failure) = nullptr;
    // Runs on the silent device without reading SOUND.CFG: the same timing, no sound.
    bool Silent = false;
};

// Runs the demo once. Returns the exit status: 0 after the credits, 1 when the sound did not
// start, 128 + the signal when a signal interrupted the run (PcInterruptSignal), which then
// ends after the shutdown order without credits; a reader that cannot open its file ends the
// process from within.
int RunDemo(const DemoHooks& hooks);

// Gives the demo's data, and that of the timer service and the sound kit, the values they
// have when the program is loaded, and frees the module the last run loaded: for a host that
// runs the demo again in the same process, on a PC powered on again.
void DemoReload();
