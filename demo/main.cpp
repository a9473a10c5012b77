// The demo: its start-up, six scenes timed by the music, shutdown and credits, on the
// emulated PC shown in a window (or headless, or recorded).

#include "demo/exit.h"
#include "demo/object.h"
#include "demo/options.h"
#include "demo/pictures.h"
#include "demo/run_credits.h"
#include "demo/screen.h"
#include "demo/sprite.h"
#include "demo/text.h"
#include "host/display_rgb.h"
#include "host/headless.h"
#include "host/png.h"
#include "host/recorder.h"
#include "host/window.h"
#include "music/kit.h"
#include "music/status_text.h"
#include "pc/pc.h"
#include "timer/timer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct DemoTrace {
    std::FILE* Out; // where scene lines go; null for none
};

// How the run is shown: a window in real time, or nothing in virtual time, with screenshots
// and a recording taken at the display's retraces.
struct FrontEnd : Host {
    std::unique_ptr<WindowHost> Window;
    HeadlessHost Headless;
    std::unique_ptr<Recorder> Record;
    std::vector<Screenshot> Shots; // still to take, in time order
    bool Progress = false;         // a progress line for the recording on the terminal
    Ticks NextProgress = 0;
    bool Failed = false;

    Host& Inner() { return Window ? static_cast<Host&>(*Window) : Headless; }
    TimeMode Mode() const override { return Window ? TimeMode::Real : TimeMode::Virtual; }
    void ModeChanged(byte mode) override { Inner().ModeChanged(mode); }
    bool PollKey(word& key) override { return Inner().PollKey(key); }
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override {
        return Inner().OpenAudio(format);
    }
    void Retrace() override;
};

FrontEnd* frontEnd = nullptr;

void FrontEnd::Retrace() {
    Inner().Retrace();
    const Ticks now = PcNow();
    while (!Shots.empty() && now >= static_cast<Ticks>(Shots.front().Seconds * PitHz)) {
        std::vector<std::uint8_t> rgb(std::size_t{DisplayWidth} * DisplayHeight * 3);
        DisplayToRgb(rgb.data());
        if (!WritePng(Shots.front().Path, rgb.data(), DisplayWidth, DisplayHeight)) {
            std::fprintf(stderr, "demo: cannot write %s\n", Shots.front().Path.c_str());
            Failed = true;
        }
        Shots.erase(Shots.begin());
    }
    if (Record) {
        RecordFrame(*Record);
        if (Record->Failed && !PcQuitRequested()) {
            std::fprintf(stderr, "demo: the recording failed: ffmpeg stopped taking frames\n");
            PcRequestQuit();
        }
        if (Progress && now >= NextProgress) {
            std::fprintf(stderr, "\rrecording: %3.0f s", PcMilliseconds(now) / 1000.0);
            std::fflush(stderr);
            NextProgress = now + PitHz;
        }
    }
}

// Ends what the front end started: the recording is finished and the window closed.
void CloseFrontEnd() {
    if (frontEnd == nullptr)
        return;
    if (frontEnd->Record) {
        if (frontEnd->Progress)
            std::fputc('\n', stderr);
        std::string error;
        if (!FinishRecorder(*frontEnd->Record, error)) {
            std::fprintf(stderr, "demo: cannot record %s: %s\n", frontEnd->Record->OutPath.c_str(),
                         error.c_str());
            frontEnd->Failed = true;
        }
        frontEnd->Record.reset();
    }
    frontEnd->Window.reset();
}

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

// An end from within a file reader: give back what was started, then what the front end holds.
void EndFromReader() {
    GiveBack();
    CloseFrontEnd();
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
    front.Shots = options.Screenshots;
    if (!options.Record.empty()) {
        front.Record = StartRecorder(options.Record, error);
        if (!front.Record) {
            std::fprintf(stderr, "demo: cannot record: %s\n", error.c_str());
            return 1;
        }
        front.Progress = isatty(STDERR_FILENO) != 0;
        Recorder* record = front.Record.get();
        front.Headless.Listener = [record](const AudioFormat& format, const void* frames,
                                           std::uint32_t count) {
            RecordAudio(*record, format, frames, count);
        };
        RecordFrame(*front.Record); // the black screen at time 0
    } else if (!options.Headless) {
        front.Window = OpenWindowHost({options.Fullscreen, options.Scale}, error);
        if (!front.Window) {
            std::fprintf(stderr, "demo: cannot open a window: %s\n(--headless runs without one)\n",
                         error.c_str());
            return 1;
        }
    }

    PcPowerOn(front);
    int status = RunDemo({options.Trace ? stderr : nullptr});
    CloseFrontEnd();
    if (front.Failed && status == 0)
        status = 1;
    return status;
}
