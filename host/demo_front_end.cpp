#include "host/demo_front_end.h"

#include "host/display_rgb.h"
#include "host/png.h"

#include <cstdio>
#include <string>
#include <unistd.h>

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

void CloseFrontEnd(FrontEnd& front) {
    if (front.Record) {
        if (front.Progress)
            std::fputc('\n', stderr);
        std::string error;
        if (!FinishRecorder(*front.Record, error)) {
            std::fprintf(stderr, "demo: cannot record %s: %s\n", front.Record->OutPath.c_str(),
                         error.c_str());
            front.Failed = true;
        }
        front.Record.reset();
    }
    front.Window.reset();
}

bool OpenFrontEnd(FrontEnd& front, const DemoOptions& options) {
    std::string error;
    front.Shots = options.Screenshots;
    if (!options.Record.empty()) {
        front.Record = StartRecorder(options.Record, error);
        if (!front.Record) {
            std::fprintf(stderr, "demo: cannot record: %s\n", error.c_str());
            return false;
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
            return false;
        }
    }
    return true;
}
