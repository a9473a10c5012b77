#include "programs/demo/messages.h"

#include "common/dsmcard.h"
#include "common/regular_file.h"
#include "music/status_text.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

std::string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string("the current folder") : here.string();
}

// What keeps SOUND.CFG from being read as a record, as the end of a sentence.
std::string SoundCfgProblem() {
    std::FILE* f = OpenRegularFile(SoundCfgName);
    if (f != nullptr) {
        std::fclose(f);
        return "is shorter than its 8 bytes";
    }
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
    std::fprintf(stderr, "demo: cannot open %s in %s\n", file, CurrentFolder().c_str());
}

void SaySetupMissing() {
    std::fprintf(stderr,
                 "demo: no sound card is set up: SOUND.CFG in %s %s; run setuppi there to "
                 "pick a card, or demo --silent to watch without sound\n",
                 CurrentFolder().c_str(), SoundCfgProblem().c_str());
}

void SaySoundDeviceFailed(const std::string& reason) {
    std::fprintf(stderr,
                 "demo: the sound card's output cannot open (%s); pick another card with "
                 "setuppi, or run demo --silent to watch without sound\n",
                 reason.empty() ? "no reason given" : reason.c_str());
}

void SaySongNotLoaded(const char* file, std::int16_t status) {
    std::fprintf(stderr, "demo: %s: %s (status %d)\n", file, DSMStatusText(status), status);
}

void SayCannotStartRecording(const std::string& error) {
    std::fprintf(stderr, "demo: cannot record: %s\n", error.c_str());
}

void SayCannotFinishRecording(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "demo: cannot record %s: %s\n", path.c_str(), error.c_str());
}

void SayRecordingInterrupted(int signal, const std::string& path, double seconds) {
    std::fprintf(stderr, "demo: interrupted by %s; %s holds the first %.1f s\n", SignalName(signal),
                 path.c_str(), seconds);
}

void SayNoWindow(const std::string& error) {
    std::fprintf(stderr, "demo: cannot open a window: %s (--headless runs without one)\n",
                 error.c_str());
}

void SayScreenshotMissed(const std::string& path, double seconds) {
    std::fprintf(stderr, "demo: cannot write %s: the run ended before %g s\n", path.c_str(),
                 seconds);
}
