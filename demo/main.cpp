// The demo: its start-up, six scenes timed by the music, shutdown and credits, on the
// emulated PC shown in a window (or headless, or recorded).

#include "demo/exit.h"
#include "demo/object.h"
#include "demo/options.h"
#include "demo/pictures.h"
#include "demo/run_credits.h"
#include "demo/run_front_end.h"
#include "demo/screen.h"
#include "demo/sprite.h"
#include "demo/text.h"
#include "music/kit.h"
#include "music/status_text.h"
#include "pc/pc.h"
#include "timer/timer.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct DemoTrace {
    std::FILE* Out; // where scene lines go; null for none
};

// What has been started so far, so that any end gives back exactly that, in the shutdown
// order: music, timer service, clock, kit.
FrontEnd* frontEnd = nullptr;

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

// An end from within a file reader: give back what was started, then what the front end holds.
void EndFromReader() {
    GiveBack();
    CloseFrontEnd(*frontEnd);
}

Ticks musicStart = 0;

void TraceScene(const DemoTrace& trace, int scene, byte position) {
    if (trace.Out == nullptr)
        return;
    std::fprintf(trace.Out, "scene %d %.0f %u\n", scene, PcMilliseconds(PcNow() - musicStart),
                 static_cast<unsigned>(position));
    std::fflush(trace.Out);
}

// Waits until the music's position equals n. The position is read afresh at every test;
// between tests the PC's time passes, so the wait costs no CPU. False when the program was
// asked to end meanwhile.
bool WaitFor(const DSMMusicInfo* Music, byte n) {
    while (Music->OrderPosition != n) {
        if (PcQuitRequested())
            return false;
        PcIdle();
    }
    return true;
}

// The six scenes. False when the program was asked to end before the last wait was over.
bool Scenes(const DemoTrace& trace, const DSMMusicInfo* Music) {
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

    TraceScene(trace, 1, Music->OrderPosition);
    LoadPcx("leka.tav");
    RunkkaaMemorya();
    if (!WaitFor(Music, 4))
        return false;

    TraceScene(trace, 2, Music->OrderPosition);
    LoadPcx("galzarit.tav");
    RunkkaaMemorya();
    if (!WaitFor(Music, 8))
        return false;

    TraceScene(trace, 3, Music->OrderPosition);
    rotate(cube, 0, 0, 0, 8);
    for (;;) {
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
            return false;
        if (Music->OrderPosition >= 16)
            break;
    }

    TraceScene(trace, 4, Music->OrderPosition);
    LoadPcx("bambrz.tav");
    RunkkaaMemorya();
    if (!WaitFor(Music, 20))
        return false;

    TraceScene(trace, 5, Music->OrderPosition);
    ClrMemox();
    LoadBOB(bitmap, "kakka.tav");
    for (;;) {
        // The angle is the float truncated toward zero; its low 16 bits are passed on. The
        // float stays far below 2^31 for any run a person would watch (6 per frame).
        const auto whole = static_cast<std::int32_t>(kulma);
        RotaBOBnPUT(bitmap, 160, 100, static_cast<std::int16_t>(whole));
        RunkkaaMemorya();
        ClrMemox();
        kulma += 6.0f;
        if (Music->OrderPosition == 28)
            break;
        delay(50);
        if (PcQuitRequested())
            return false;
    }

    TraceScene(trace, 6, Music->OrderPosition);
    LoadPcx("city.tav");
    RunkkaaMemorya();
    return WaitFor(Music, 0);
}

// The demo's own main: start-up, the scenes, shutdown. Returns the exit status.
int RunDemo(const DemoTrace& trace) {
    DSMCard Card{};

    DemoSetExitHandler(EndFromReader);
    Set256();
    ClrMemo();
    GetPalette("leka.tav");

    if (DSMLoadSetup(&Card) != 0)
        return 1;
    if (DSMInit(&Card) != 0)
        return 1;
    started.Kit = true;

    DSM* Module = DSMLoad("kiksa.tav", 0);
    if (Module == nullptr) {
        const std::int16_t status = DSMStatus;
        GiveBack();
        std::fprintf(stderr, "demo: kiksa.tav: %s (status %d)\n", DSMStatusText(status), status);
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
    Scenes(trace, Music);

    if (trace.Out != nullptr) {
        std::fprintf(trace.Out, "end %.0f\n", PcMilliseconds(PcNow() - musicStart));
        std::fflush(trace.Out);
    }
    GiveBack();
    BiosSetMode(0x03);
    PrintCredits();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    std::string error;
    if (!ParseDemoOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "demo: %s\n(demo --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(DemoUsage, stdout);
        return 0;
    }

    static FrontEnd front;
    frontEnd = &front;
    if (!OpenFrontEnd(front, options))
        return 1;

    PcPowerOn(front);
    int status = RunDemo({options.Trace ? stderr : nullptr});
    CloseFrontEnd(front);
    if (front.Failed && status == 0)
        status = 1;
    return status;
}
