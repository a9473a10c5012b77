// What a program writes to its standard output and error must arrive. A write that fails (a
// full device, a pipe nobody reads any more) is told on the other stream, if that one still
// takes it, and the program does not end as if it had succeeded.
#pragma once

// Ignores SIGPIPE, so that a pipe whose reader has gone fails the write (EPIPE) instead of
// ending the program without a word. Programs started from here get the signal's default back.
void WatchStandardStreams();

// Flushes standard output; false when a write to it has failed, told once on standard error
// as "program: standard output: reason".
bool StandardOutputWritten(const char* program);

// Flushes both streams and tells a failed write to either, as StandardOutputWritten does.
// Returns 1 in place of status 0 when a write failed; any other status stays as it is.
int StandardStreamsStatus(const char* program, int status);
