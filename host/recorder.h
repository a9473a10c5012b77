// Records a run to a video file: the display at every retrace (70 frames a second) and the
// sound card's output, encoded together by one ffmpeg process that writes the new file the
// replacement rule makes beside the target. Finishing (at the run's end, however it ended)
// closes both streams, so the file is whole and playable, flushes it to disk, reads it back
// to see that it holds every frame, and only then gives it the target's name. A recording
// that fails leaves no file behind and whatever was at the target as it was.
//
// The picture is shown at 640x480: every pixel doubled, then the rows stretched linearly from
// 400 to 480, so every row keeps one height and the 4:3 shape of the screen. The sound goes
// in as the card made it: FLAC in .mkv (exact, no encoder delay), AAC in .mp4.
#pragma once

#include "common/replace_file.h"
#include "pc/host.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct Recorder {
    std::string OutPath; // the file the recording becomes, its links followed
    Replacement File;    // the new file beside it, which ffmpeg writes
    bool Mp4 = false;
    pid_t Encoder = -1;
    int VideoPipe = -1;
    int AudioPipe = -1;
    bool HasAudio = false;
    AudioFormat Format{};
    std::uint64_t AudioLead = 0;          // silent frames before the sound's first one
    std::vector<std::uint8_t> AudioQueue; // sound made, not due yet: it plays after the last frame
    std::vector<std::uint8_t> AudioOut;   // sound due, waiting for room in ffmpeg's pipe
    std::deque<std::vector<std::uint8_t>> VideoOut; // frames waiting for room in its pipe
    std::size_t VideoSentBytes = 0;                 // of the first of them
    std::uint64_t AudioSent = 0;                    // sound frames due so far, the lead included
    std::uint64_t AudioDrop = 0;  // frames still to come that play before the clip: left out
    std::uint64_t Frames = 0;     // pictures sent or passed over
    std::uint64_t FirstFrame = 0; // a clip's first picture, in frames from power-on
    bool Failed = false;
    std::string Error;      // why it failed
    int Heard = 0;          // the stop signals caught when finishing began (StopSignalCount)
    bool Unchecked = false; // whole as ffmpeg made it, but a stop signal cut its check short
    std::vector<std::uint8_t> Rgb;
};

// Gets a recording to path (.mkv or .mp4) ready: it must be a regular file that may be
// replaced, or none yet in a writable folder, and ffmpeg and ffprobe must be installed.
// Creates the new file; nothing is encoded until the first frame. Returns nullptr and the
// reason in error when it cannot.
std::unique_ptr<Recorder> StartRecorder(const std::string& path, std::string& error);

// The sound card's output opened now, in format. A recording holds one sound format, opened
// before its first frame; anything else fails the recording.
void RecordSoundOpened(Recorder& r, const AudioFormat& format);
// The display as it is now, at a retrace: the frame of the PC's present time. Frames that
// were not asked for (the time-0 frame, a skipped retrace) repeat the next one shown. Frames
// before FirstFrame, and the sound that plays with them, are left out: a clip holds what a
// whole recording holds from there on. The first frame kept starts the encoder.
void RecordFrame(Recorder& r);
// Sound card output, in the order the card produces it (one format per recording).
void RecordAudio(Recorder& r, const AudioFormat& format, const void* frames, std::uint32_t count);

// A clip that begins at the PC time start: the first frame it keeps is the first of a whole
// recording at or after that time.
void RecordFrom(Recorder& r, Ticks start);

// How long the recording runs so far, in seconds.
double RecordedSeconds(const Recorder& r);

// Ends both streams at the last frame, checks the file and gives it its name. False with the
// reason in error when the recording failed; the new file is then removed and the target kept.
// A stop signal caught meanwhile ends ffmpeg and ffprobe: before ffmpeg has finished the file,
// the recording fails; during the check, the file is kept as ffmpeg finished it, Unchecked.
bool FinishRecorder(Recorder& r, std::string& error);
