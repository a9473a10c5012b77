// Running another program beside ours (the encoder, the checker): finding it on PATH, starting
// it in a process group of its own with its descriptors set up, reading what it says and
// waiting for it to end.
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

// Everything that can be read from fd until its end, appended to text; fd is closed.
void ReadToEnd(int fd, std::string& text);

// The exit status of a child, waited for however many signals come meanwhile; -1 when lost.
int WaitChild(pid_t pid);
