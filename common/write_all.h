// Writing a whole buffer to a file descriptor, however many calls the system takes for it.
#pragma once

#include <cstddef>

// False, with errno set, when a write fails (EIO when the system takes nothing).
bool WriteAll(int fd, const void* data, std::size_t size);
