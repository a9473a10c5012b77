#include "demo/demo.h"

#include "demo/credits.h"
#include "demo/exit.h"
#include "demo/object.h"
#include "demo/pictures.h"
#include "demo/screen.h"
#include "demo/sprite.h"
#include "demo/text.h"
#include "music/kit.h"
#include "pc/pc.h"
#include "timer/timer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// What has been started so far, so that any end gives back exactly that, in the shutdown
// order: music, timer service, clock, kit.

struct Started {
    bool Kit = false;
    bool Timer = false;
    bool Music = false;
};
Started started;

void GiveBack() {
    if (started.Music)
        DSMStopMusic();
    if (started.Timer) {
        TSDone();
        TSRestoreTime();
    }
    if (started.Kit)
        DSMDone();
    started = Started{};
}

// The hooks of the run under way, for an end from within a file reader.
DemoHooks* runHooks = nullptr;

// An end from within a file reader: give back what was started, then tell the caller.
void EndFromReader(const char* file) {
    GiveBack();
    if (runHooks != nullptr)
        runHooks->Failed({DemoFailureKind::FileMissing, file});
}

Ticks musicStart = 0;

void TraceScene(std::FILE* trace, DemoHooks& hooks, int scene, byte position) {
    hooks.SceneStarted(scene);
    if (trace == nullptr)
        return;
    std::fprintf(trace, "scene %d %.0f %u\n", scene, PcMilliseconds(PcNow() - musicStart),
                 static_cast<unsigned>(position));
    std::fflush(trace);
}

// Waits until the music's position equals n. The position is read afresh at every test;
// between tests the PC's time passes, so the wait costs no CPU. False when the program was
// asked to end meanwhile.
bool WaitFor(const DSMMusicInfo* music, byte n) {
    while (music->OrderPosition != n) {
        if (PcQuitRequested())
            return false;
        PcIdle();
    }
    return true;
}

// The six scenes; they end early when the program is asked to end.
void Scenes(std::FILE* trace, DemoHooks& hooks, const DSMMusicInfo* music) {
    object cube[8] = {{-25, 25, -25}, {25, 25, -25}, {-25, -25, -25}, {25, -25, -25},
                      {-25, 25, 25},  {25, 25, 25},  {-25, -25, 25},  {25, -25, 25}};
    static const char texti[26] = {'t', 'A', 'V', '$', 'O', 'n', '$', 'H', 'i', 'E', 'm', 'A', 'n',
                                   '$', 'H', 'i', 'E', 'n', 'O', 's', 't', 'e', 'l', 'e', 'v', 'a'};
    static const char texti2[26] = {'k', 'u', 'u', 't', 'i', 'o', '$', 'i', 'l',
                                    'm', 'a', 'n', '$', 'r', 'e', 'u', 'n', 'a',
                                    'v', 'i', 'i', 'v', 'o', 'j', 'a', '$'};
    const std::int16_t stpos = 20;
    std::int32_t ix = 0, o = 0, p = 0;
    float kulma = 0.0f;
    static byte bitmap[1024];

    TraceScene(trace, hooks, 1, music->OrderPosition);
    LoadPcx("leka.tav");
    RunkkaaMemorya();
    if (!WaitFor(music, 4))
        return;

    TraceScene(trace, hooks, 2, music->OrderPosition);
    LoadPcx("galzarit.tav");
    RunkkaaMemorya();
    if (!WaitFor(music, 8))
        return;

    TraceScene(trace, hooks, 3, music->OrderPosition);
    rotate(cube, 0, 0, 0, 8);
    for (;;) {
        // Quirk: the points are drawn before they are turned, so each frame shows the
        // previous frame's rotation.
        ClrMemo();
        DrawObject(100, 100, 100, 8, 10);
        rotate(cube, static_cast<std::int16_t>(ix), static_cast<std::int16_t>(o),
               static_cast<std::int16_t>(p), 8);
        ix++;
        o++;
        p++;
        for (std::int16_t i = 0; i <= 25; i++) {
            const auto x = static_cast<std::int16_t>(stpos + 8 * i);
            if (texti[i] != '$')
                PutChar(texti[i], x, 10, 31, 16);
            if (texti2[i] != '$')
                PutChar(texti2[i], x, 180, 31, 16);
        }
        delay(200);
        if (PcQuitRequested())
            return;
        if (music->OrderPosition >= 16)
            break;
    }

    TraceScene(trace, hooks, 4, music->OrderPosition);
    LoadPcx("bambrz.tav");
    RunkkaaMemorya();
    if (!WaitFor(music, 20))
        return;

    TraceScene(trace, hooks, 5, music->OrderPosition);
    ClrMemox();
    LoadBOB(bitmap, "kakka.tav");
    for (;;) {
        // The angle is the float truncated toward zero; its low 16 bits are passed on. The
        // float stays far below 2^31 for any run a person would watch (6 per frame).
        const auto whole = static_cast<std::int32_t>(kulma);
        RotaBOBnPUT(bitmap, 160, 100, static_cast<std::int16_t>(whole));
        RunkkaaMemorya();
        ClrMemox();
        kulma += 6.0f; // Quirk: 6 whole radians a frame, about 16.2 degrees the other way
        if (music->OrderPosition == 28)
            break;
        delay(50);
        if (PcQuitRequested())
            return;
    }

    TraceScene(trace, hooks, 6, music->OrderPosition);
    LoadPcx("city.tav");
    RunkkaaMemorya();
    WaitFor(music, 0);
}

} // namespace

void DemoHooks::SceneStarted(int) {}

void DemoHooks::WriteCredits(const char* text) {
    std::fwrite(text, 1, std::strlen(text), stdout);
    std::fflush(stdout);
}

void DemoHooks::Failed(const DemoFailure&) {}

void DemoReload() {
    started = Started{};
    runHooks = nullptr;
    musicStart = 0;
    // The timer service keeps its running sum from one installation to the next within a
    // run; a program loaded afresh starts it at 0, and with it the phase of the system's
    // clock ticks that the silent device runs the song from.
    TSAccumulator = 0;
    DSMFreeLoaded();
}

int RunDemo(const DemoSettings& settings, DemoHooks& hooks) {
    DSMCard Card{};

    runHooks = &hooks;
    DemoSetExitHandler(EndFromReader);
    Set256();
    ClrMemo();
    GetPalette("leka.tav");

    if (!settings.Silent && DSMLoadSetup(&Card) != 0) {
        hooks.Failed({DemoFailureKind::NoSetup});
        return 1;
    }
    if (DSMInit(&Card) != 0) {
        hooks.Failed({DemoFailureKind::NoDevice});
        return 1;
    }
    started.Kit = true;

    const char* const song = "kiksa.tav";
    DSM* Module = DSMLoad(song, 0);
    if (Module == nullptr) {
        const std::int16_t status = DSMStatus;
        GiveBack();
        hooks.Failed({DemoFailureKind::SongNotLoaded, song, status});
        return 1;
    }
    DSMSetupVoices(Module->Song.NumChannels, Module->Song.MasterVolume);

    TSInit();
    TSSetRate(70);
    TSSetRoutine(DSMPoll);
    started.Timer = true;

    DSMPlayMusic(Module);
    started.Music = true;
    musicStart = PcNow();

    const DSMMusicInfo* Music = DSMGetMusicInfo();
    Scenes(settings.Trace, hooks, Music);

    if (settings.Trace != nullptr) {
        std::fprintf(settings.Trace, "end %.0f\n", PcMilliseconds(PcNow() - musicStart));
        std::fflush(settings.Trace);
    }
    GiveBack();
    BiosSetMode(0x03);
    // A run that a signal interrupted, or its host ended to run it again, gives everything
    // back but did not complete: no credits.
    if (const int signal = PcInterruptSignal(); signal != 0)
        return 128 + signal;
    if (PcRestartRequested())
        return DemoRestarted;
    hooks.WriteCredits(DemoCredits);
    return 0;
}
