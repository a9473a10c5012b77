// Running another program beside ours (the encoder, the checker): finding it on PATH, starting
// it in a process group of its own with its descriptors set up, reading what it says and
// waiting for it to end. Every wait hears a stop signal: the child is then ended at once, so a
// program that hangs never holds ours.
#pragma once

#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

// Whether program is an executable file in a folder of PATH (/bin:/usr/bin without one).
bool OnPath(const char* program);

// Starts args[0], looked up on PATH, in a process group of its own, so that Ctrl+C at the
// terminal reaches only us, and we end the child in order; the child gets the signals'
// ordinary actions and no blocked ones. Returns posix_spawn's error.
int SpawnAlone(pid_t& pid, const posix_spawn_file_actions_t& actions,
               std::vector<std::string>& args);

// What became of a wait for a child.
enum class ChildWait {
    Done,    // it ended (or its output did)
    Stopped, // a stop signal came first: the child's process group was killed and reaped
    Lost,    // the wait failed
};

// Reads everything from fd until its end, appended to text, and closes fd. A stop signal
// caught after the count heard (StopSignalCount when the wait began) ends the reading, and
// then the child pid: Stopped.
ChildWait ReadToEnd(int fd, std::string& text, pid_t pid, int heard);

// Waits for the child to end and sets status to waitpid's, however many signals come
// meanwhile; a stop signal caught after the count heard ends the child first: Stopped.
ChildWait WaitChild(pid_t pid, int& status, int heard);
