// Clips marked in the window: F10 marks where one starts and F10 again where it ends; a second
// run of this same program then records that span of the PC's time in virtual time, exactly
// as `demo --record FILE --start A --seconds D` does, while the window plays on. The file is
// named demo-clip-NNN.mkv in the current folder, never over one that exists.
#pragma once

#include "pc/pc.h"

#include <string>
#include <sys/types.h>

struct WindowClip {
    bool Silent = false;   // the run uses the silent device: so does the clip's
    bool Marked = false;   // a start is marked, no end yet
    Ticks From = 0;        // the start marked
    pid_t Child = -1;      // the recording run, while it runs
    int Output = -1;       // its standard error: progress and what went wrong
    std::string Heard;     // what it said, not yet taken apart into lines
    std::string Last;      // the last line it said that was not progress
    std::string Temporary; // the hidden file it records to
    std::string Span;      // "1:02 to 1:30", for messages
    std::string Command;   // the options it runs with, for messages
    double Seconds = 0;    // the clip's length
    double Done = 0;       // recorded so far
    std::string Note;      // for the window's title: what the clip key did last
};

// F10 at the PC time now: marks the start, or the end and starts recording.
void ClipKey(WindowClip& clip, Ticks now);

// At every retrace: takes in the recording run's progress and, once it has ended, gives the
// clip its name. True when the note for the title changed.
bool PollClip(WindowClip& clip);

// The window closes. A clip being written is finished first and named; after a stop signal
// (abandon) the recording is ended instead and nothing is left of it.
void EndClip(WindowClip& clip, bool abandon);

// "m:ss" of a PC time.
std::string ClipClock(Ticks t);
