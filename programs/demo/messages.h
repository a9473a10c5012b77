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

// The sound card's output did not open, for reason, and the run goes on without sound.
void SaySoundFallback(const std::string& reason);

// The song's file did not load: the sound kit's status and its text.
void SaySongNotLoaded(const char* file, std::int16_t status);

// The recording could not start, or could not be finished, for error.
void SayCannotStartRecording(const std::string& error);
void SayCannotFinishRecording(const std::string& path, const std::string& error);

// A signal cut the check of the finished recording short; the file is kept as ffmpeg made it.
void SayRecordingUnchecked(const std::string& path);

// A signal ended the recorded run early; the file holds what was recorded.
void SayRecordingInterrupted(int signal, const std::string& path, double seconds);

// A recording or screenshot to path would be written over file, which the run reads.
void SayOutputOverInput(const std::string& path, const char* file);

// The window did not open, for error.
void SayNoWindow(const std::string& error);
// A screenshot that the run ended before.
void SayScreenshotMissed(const std::string& path, double seconds);
