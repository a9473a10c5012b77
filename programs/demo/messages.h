// What the demo tells the person who runs it when something fails: one line each on standard
// error, with the way on.
#pragma once

#include <cstdint>
#include <string>

// A file the demo could not open: its name and the folder the demo looked in.
void SayFileMissing(const char* file);

// SOUND.CFG holds no record: why, and the ways on.
void SaySetupMissing();

// The sound card's output did not open, for reason (empty when the host gave none).
void SaySoundDeviceFailed(const std::string& reason);

// The song's file did not load: the sound kit's status and its text.
void SaySongNotLoaded(const char* file, std::int16_t status);

// The recording could not start, or could not be finished, for error.
void SayCannotStartRecording(const std::string& error);
void SayCannotFinishRecording(const std::string& path, const std::string& error);

// A signal ended the recorded run early; the file holds what was recorded.
void SayRecordingInterrupted(int signal, const std::string& path, double seconds);

// The window did not open, for error.
void SayNoWindow(const std::string& error);
// A screenshot that the run ended before.
void SayScreenshotMissed(const std::string& path, double seconds);
