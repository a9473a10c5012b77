// Writing a whole buffer to a file descriptor, however many calls the system takes for it.
#pragma once

#include <cstddef>

// False, with errno set, when a write fails (EIO when the system takes nothing). A signal
// whose handler interrupts calls (a stop signal) ends the write with EINTR: a pipe whose
// reader has stopped reading would otherwise hold the program however it is asked to stop.
bool WriteAll(int fd, const void* data, std::size_t size);
