// A host that reads its keys as bytes from a file descriptor: for scripts, pipes and tests,
// in virtual time, showing nothing.
#pragma once

#include "pc/host.h"

#include <memory>

// Keys from the bytes of fd: ESC [ A / ESC O A and B, C, D for Up, Down, Right and Left
// (other escape sequences are skipped), CR, LF or CR LF for Enter, an ESC that starts no
// sequence for Esc, anything else as its ASCII. Once the input ends, or a caught stop signal
// came (process/stop_signals.h), every key is Esc.
// fd stays open and belongs to the caller.
std::unique_ptr<Host> OpenStdinKeysHost(int fd);
