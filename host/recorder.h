// Records a run to a video file: the display at every retrace (70 frames a second) and the
// sound card's output, encoded by ffmpeg. The picture streams into one ffmpeg process while
// the sound collects in a temporary file; at the end a second ffmpeg run joins the two.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct Recorder {
    std::string OutPath;
    std::string VideoPath; // temporary: the encoded picture
    std::string AudioPath; // temporary: raw sound
    pid_t Encoder = -1;
    int VideoPipe = -1;
    std::FILE* Audio = nullptr;
    AudioFormat Format{};
    bool HasAudio = false;
    bool Failed = false;
    std::vector<std::uint8_t> Rgb;
};

// Starts ffmpeg for Path (.mkv or .mp4). Returns nullptr and a message in Error when ffmpeg
// is missing or cannot be started.
std::unique_ptr<Recorder> StartRecorder(const std::string& Path, std::string& Error);

// The display as it is now becomes the next frame.
void RecordFrame(Recorder& r);
// Sound card output, in the order the card produces it (one format per recording).
void RecordAudio(Recorder& r, const AudioFormat& format, const void* frames, std::uint32_t count);
// Ends the video, adds the sound, and writes the file. False with a message in Error on any
// failure; temporaries are removed either way.
bool FinishRecorder(Recorder& r, std::string& Error);
