// Opening a file to read it only when it is a regular file. A directory, FIFO, socket or
// device in its place is never read and never waited on: it fails like a file that cannot be
// opened.
#pragma once

#include <cstdio>

// Opens path for reading in binary mode. Null on failure with errno set: the open's own error,
// EISDIR for a directory, ENODEV for anything else that is not a regular file.
std::FILE* OpenRegularFile(const char* path);
