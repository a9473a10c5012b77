// The signals that end a program from a terminal or a script: INT, TERM, HUP and QUIT.
// Caught, each is noted instead of ending the process at once, so that the program can give
// the terminal back and finish what must not be left halfway before it ends.
#pragma once

#include <initializer_list>

// Catches the four signals, except those that were ignored when the program started (as
// under nohup). A signal interrupts a blocking read, write or wait rather than restarting
// it. Also ignores the file-size signal, as IgnoreFileSizeSignal does.
void CatchStopSignals();

// Ignores SIGXFSZ: a write past the file-size limit (ulimit -f) then fails with EFBIG as a
// write to a full disk does, so the program removes its new file and says why instead of
// dying without a word.
void IgnoreFileSizeSignal();

// Installs handler for each of signals that was not ignored when the program started (as under
// nohup, which a program must respect). flags are sigaction's.
void CatchUnlessIgnored(std::initializer_list<int> signals, void (*handler)(int), int flags);

// For a program that catches the stop signals with a handler of its own: makes the pipe
// behind StopSignalFd, and, called from inside that handler, notes the signal as
// CatchStopSignals' own handler does, so that StopSignal and StopSignalFd tell of it too.
void OpenStopSignalFd();
void NoteStopSignal(int number);

// A terminal whose output a stop signal resumes (tcflow TCOON) if something stopped it, as
// Ctrl+S does: the program's last writes to it then go through, and it ends at once instead
// of waiting for Ctrl+Q. -1 for none; a program sets it while it holds the terminal.
void ResumeOutputOnStop(int fd);

// The number of the first stop signal caught so far, or 0.
int StopSignal();

// How many stop signals have been caught so far: a wait that began at one count and finds
// another has heard a stop that came while it waited.
int StopSignalCount();

// A descriptor that becomes readable once a stop signal has been caught, for poll; -1 when
// the signals are not caught.
int StopSignalFd();

// Empties StopSignalFd, so that it becomes readable again only for a stop signal caught from
// now on; StopSignal still tells of the first.
void RearmStopSignalFd();
