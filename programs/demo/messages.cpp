/*
 * Words the demo's failures for standard error. The functions only print: the caller decides
 * whether the run goes on and what status it ends with. What the caller does not pass in, such as
 * the current folder or the state of SOUND.CFG, is looked up while the message is being made, so
 * it describes that moment and not the moment of the failure.
 */
#include "programs/demo/messages.h"

#include "common/dsmcard.h"
#include "common/regular_file.h"
#include "common/shown_name.h"
#include "host/portable/command_names.h"
#include "music/status_text.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// Who speaks: demo, or the launcher that ran it.
std::string Name() {
    return DemoCommand();
}

// With an error code current_path does not throw, for instance when the folder has been deleted;
// the plain words then still fit after "in".
std::string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string("the current folder") : ShownName(here.string());
}

// What keeps SOUND.CFG from being read as a record, as the end of a sentence.
std::string SoundCfgProblem() {
    // The caller gives no reason, so the file is opened once more to find one. If it opens, its
    // length is taken as what was wrong.
    std::FILE* f = OpenRegularFile(SoundCfgName);
    if (f != nullptr) {
        std::fclose(f);
        return "is shorter than its 8 bytes";
    }
    // errno still comes from the failed open; a library call put in between could change it.
    switch (errno) {
    case ENOENT:
        return "is missing";
    case EISDIR:
        return "is a directory";
    case ENODEV:
        return "is not a regular file";
    default:
        return std::string("cannot be read: ") + std::strerror(errno);
    }
}

// Of the four signals the demo catches, HUP is the one left for the default.
const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "SIGHUP";
    }
}

} // namespace

void SayFileMissing(const char* file) {
    // The reader's message ends without a line break; on a terminal this line starts afresh.
    if (isatty(STDOUT_FILENO) && isatty(STDERR_FILENO))
        std::fputc('\n', stderr);
    // The temporary strings behind the c_str() pointers live until the whole call has ended.
    std::fprintf(stderr, "%s: cannot open %s in %s\n", Name().c_str(), file,
                 CurrentFolder().c_str());
}

void SaySetupMissing() {
    // The problem text completes the sentence: "SOUND.CFG in /games is missing; run ...".
    std::fprintf(stderr,
                 "%s: no sound card is set up: SOUND.CFG in %s %s; run %s there to "
                 "pick a card, or %s --silent to watch without sound\n",
                 Name().c_str(), CurrentFolder().c_str(), SoundCfgProblem().c_str(),
                 SetupCommand().c_str(), Name().c_str());
}

// Without a window the caller has no reason to pass on and hands over an empty string, which shows
// as "no reason given".
void SaySoundDeviceFailed(const std::string& reason) {
    std::fprintf(stderr,
                 "%s: the sound card's output cannot open (%s); pick another card with "
                 "%s, or run %s --silent to watch without sound\n",
                 Name().c_str(), reason.empty() ? "no reason given" : reason.c_str(),
                 SetupCommand().c_str(), Name().c_str());
}

// Told before the silent run starts over from power-on.
void SaySoundFallback(const std::string& reason) {
    std::fprintf(stderr,
                 "%s: the sound card's output cannot open (%s); playing without sound; %s "
                 "picks another card\n",
                 Name().c_str(), reason.empty() ? "no reason given" : reason.c_str(),
                 SetupCommand().c_str());
}

void SaySongNotLoaded(const char* file, std::int16_t status) {
    std::fprintf(stderr, "%s: %s: %s (status %d)\n", Name().c_str(), file, DSMStatusText(status),
                 status);
}

void SayCannotStartRecording(const std::string& error) {
    std::fprintf(stderr, "%s: cannot record: %s\n", Name().c_str(), ShownName(error).c_str());
}

void SayCannotFinishRecording(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "%s: cannot record %s: %s\n", Name().c_str(), ShownName(path).c_str(),
                 ShownName(error).c_str());
}

// Comes after the recorder has finished without an error, so the file named is complete up to that
// time; 12.34 seconds shows as 12.3.
void SayRecordingInterrupted(int signal, const std::string& path, double seconds) {
    std::fprintf(stderr, "%s: interrupted by %s; %s holds the first %.1f s\n", Name().c_str(),
                 SignalName(signal), ShownName(path).c_str(), seconds);
}

void SayNoWindow(const std::string& error) {
    std::fprintf(stderr, "%s: cannot open a window: %s (--headless runs without one)\n",
                 Name().c_str(), error.c_str());
}

// Only path comes from the command line; file is one of the fixed names the run reads.
void SayOutputOverInput(const std::string& path, const char* file) {
    std::fprintf(stderr, "%s: %s: will not write it over %s, which the demo reads\n",
                 Name().c_str(), ShownName(path).c_str(), file);
}

// Takes the place of the interrupted message: CloseFrontEnd tells one or the other.
void SayRecordingUnchecked(const std::string& path) {
    std::fprintf(stderr,
                 "%s: a signal cut the check of the recording short; %s is kept as ffmpeg "
                 "finished it, unchecked\n",
                 Name().c_str(), ShownName(path).c_str());
}

// Called once for each shot still waiting when the run ends without a signal; %g shows 3.0 as 3
// and 2.5 as 2.5.
void SayScreenshotMissed(const std::string& path, double seconds) {
    std::fprintf(stderr, "demo: cannot write %s: the run ended before %g s\n", path.c_str(),
                 seconds);
}
