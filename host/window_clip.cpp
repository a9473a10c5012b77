/*
 * Records a marked span of PC time by running this same executable again as a child process, with
 * all state kept in the caller's WindowClip. ClipKey takes one press for each end of the span, and
 * StartRun then spawns the recorder with its standard error on a pipe. PollClip reads that pipe
 * without blocking and reaps the child once it has ended; EndClip does so in a loop until the
 * child is gone. Child is above 0 while a recording is under way, and Output is open for that same
 * time. The file gets its final name only after the child has exited with status 0.
 */
#include "host/window_clip.h"

#include "host/child_process.h"
#include "host/portable/command_names.h"
#include "host/screenshot_file.h"

#include "pc/pc.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

std::string Seconds9(double seconds) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9f", seconds);
    return text;
}

// When no absolute path can be made, the name comes back as given, so a message still says which
// file is meant.
std::string Absolute(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    return ec ? name : full.string();
}

// The program this process runs, to run again for the clip.
std::string ThisProgram() {
    std::vector<char> path(PATH_MAX + 1);
    // readlink writes no terminating zero, so the string is built from the count returned. A
    // failure gives the empty string, which StartRun reports.
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

// Whether ffmpeg and ffprobe, which the recording needs, are on the path.
bool RecorderInstalled() {
    return OnPath("ffmpeg") && OnPath("ffprobe");
}

// Starts `demo --record temporary --start A --seconds D --progress`, in a process group of
// its own: Ctrl+C in the terminal is this window's to act on, not the clip's.
bool StartRun(WindowClip& clip, Ticks from, Ticks length, std::string& error) {
    const std::string program = ThisProgram();
    if (program.empty()) {
        error = "cannot find this program to run again";
        return false;
    }
    // The process id keeps two windows in one folder from recording to the same file. The folder
    // is the one NameClip uses, so the final name needs only a link or a rename there, not a copy.
    clip.Temporary = KeptFilesFolder() + ".demo-clip-" + std::to_string(getpid()) + ".mkv";
    // --seconds is cut to whole timer ticks: half a tick more lands on this one exactly.
    const std::string start = Seconds9(static_cast<double>(from) / PitHz);
    // A length of 100 ticks is passed as 100.5, so a decimal that rounds slightly low still cuts
    // to 100, where 100 itself could end up as 99.
    const std::string seconds = Seconds9((static_cast<double>(length) + 0.5) / PitHz);
    clip.Command = "--start " + start + " --seconds " + seconds + (clip.Silent ? " --silent" : "");
    std::vector<std::string> args = {program, "--record",  clip.Temporary, "--start",
                                     start,   "--seconds", seconds,        "--progress"};
    if (clip.Silent)
        args.push_back("--silent");
    int fds[2];
    // Close-on-exec keeps both of these descriptors out of the child; the copy made on its
    // standard error does not inherit the flag and stays open there.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = SpawnAlone(pid, actions, args);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end so that the pipe can hang up when the recorder is gone,
    // which also wakes the poll in EndClip.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        error = std::strerror(rc);
        return false;
    }
    // Listen reads until nothing is left. On a blocking pipe it would hold up the window until the
    // child spoke again.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    clip.Child = pid;
    clip.Output = fds[0];
    clip.Heard.clear();
    // Left in place, the last line of an earlier clip would be given as the reason if this one
    // failed without a word.
    clip.Last.clear();
    clip.Done = 0;
    clip.Seconds = static_cast<double>(length) / PitHz;
    return true;
}

// Takes in what the run said: progress lines ("\rrecording:  12 s") and whole lines.
void Listen(WindowClip& clip) {
    char buffer[4096];
    ssize_t n;
    // The loop ends at 0 (pipe closed) or -1 (nothing waiting now). A line that has arrived only
    // in part stays in Heard until a later call completes it.
    while ((n = read(clip.Output, buffer, sizeof buffer)) > 0)
        clip.Heard.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    // Progress begins with its \r, so "\rrecording:  12 s" is taken in only when the next \r or \n
    // arrives: Done lags one report behind. The empty piece before the first \r is passed over
    // below.
    while ((end = clip.Heard.find_first_of("\r\n")) != std::string::npos) {
        const std::string line = clip.Heard.substr(0, end);
        clip.Heard.erase(0, end + 1);
        double seconds = 0;
        // The blank in the format matches any run of blanks, so a padded number is read too. Other
        // lines lose the leading program name, because the messages in Finished print it
        // themselves.
        if (std::sscanf(line.c_str(), "recording: %lf s", &seconds) == 1)
            clip.Done = seconds;
        else if (const std::string said = DemoCommand() + ": "; !line.empty())
            clip.Last = line.starts_with(said) ? line.substr(said.size()) : line;
    }
}

// Gives the finished file the first free name without replacing one: link(), or where the
// file system has no links, rename() that refuses a name taken. When neither works the clip
// keeps its hidden name, which error then gives, and nothing is lost.
std::string NameClip(const std::string& temporary, std::string& error) {
    for (int n = 1; n <= 9999; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "demo-clip-%03d.mkv", n);
        const std::string path = KeptFilesFolder() + name;
        // link fails with EEXIST when the name is taken, so testing and claiming are one step and
        // two processes cannot both get the same number.
        if (link(temporary.c_str(), path.c_str()) == 0) {
            unlink(temporary.c_str());
            return path;
        }
        // After EEXIST from link the rename is skipped and the next number tried. Otherwise the
        // rename sets errno afresh, so the test below judges its result: a taken name goes on to
        // the next number, and another error gives up.
        if (errno != EEXIST &&
            renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
            return path;
        if (errno != EEXIST) {
            error = path + ": " + std::strerror(errno) + "; the clip is " + Absolute(temporary);
            return {};
        }
    }
    error = "every name from demo-clip-001.mkv to demo-clip-9999.mkv is taken; the clip is " +
            Absolute(temporary);
    return {};
}

// The run has ended with status: names its file or says why there is none.
void Finished(WindowClip& clip, int status) {
    // The child's last words may still be in the pipe, and they can hold the reason for a failure,
    // so they are read before it is closed.
    Listen(clip);
    close(clip.Output);
    clip.Output = -1;
    clip.Child = -1;
    // A run killed by a signal has no exit status and counts as failed, like one that exits with
    // another status than 0.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::string error;
        const std::string name = NameClip(clip.Temporary, error);
        if (!name.empty()) {
            clip.Note = "clip saved as " + name;
            std::fprintf(stderr, "%s: clip of %s saved as %s (%s --record FILE %s)\n",
                         DemoCommand().c_str(), clip.Span.c_str(), Absolute(name).c_str(),
                         DemoCommand().c_str(), clip.Command.c_str());
            return;
        }
        clip.Note = "no clip name: " + error;
        std::fprintf(stderr, "%s: the clip of %s has no name: %s\n", DemoCommand().c_str(),
                     clip.Span.c_str(), error.c_str());
        return;
    }
    unlink(clip.Temporary.c_str());
    if (clip.Last.empty())
        clip.Last = "the recording failed";
    clip.Note = "no clip: " + clip.Last;
    std::fprintf(stderr, "%s: no clip of %s: %s\n", DemoCommand().c_str(), clip.Span.c_str(),
                 clip.Last.c_str());
}

// With 12 of 28 seconds done this gives "writing clip 43%". The share is capped at 100, and a clip
// of no length shows 0 instead of dividing by zero.
std::string ProgressNote(const WindowClip& clip) {
    char note[64];
    std::snprintf(note, sizeof note, "writing clip %.0f%%",
                  clip.Seconds > 0 ? 100 * std::min(clip.Done / clip.Seconds, 1.0) : 0.0);
    return note;
}

} // namespace

// Part seconds are dropped, not rounded: 102.9 seconds gives "1:42".
std::string ClipClock(Ticks t) {
    const auto s = static_cast<long>(t / PitHz);
    char text[24];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

void ClipKey(WindowClip& clip, Ticks now) {
    // Output, Temporary and Span belong to the recording under way, so a press in the meantime
    // marks nothing.
    if (clip.Child > 0) {
        clip.Note = ProgressNote(clip) + " (one at a time)";
        return;
    }
    if (!clip.Marked) {
        if (!RecorderInstalled()) {
            clip.Note = "no clip: install ffmpeg (apt-get install ffmpeg)";
            return;
        }
        clip.Marked = true;
        clip.From = now;
        clip.Note = "clip from " + ClipClock(now);
        return;
    }
    // The mark is dropped before anything below can fail, so after an empty span or a failed start
    // the next press marks a new beginning.
    clip.Marked = false;
    // A seek back between the marks: the span is still the one between them.
    const Ticks from = std::min(clip.From, now), to = std::max(clip.From, now);
    if (to == from) {
        clip.Note = "no clip: its start and end are the same moment";
        return;
    }
    clip.Span = ClipClock(from) + " to " + ClipClock(to);
    std::string error;
    if (!StartRun(clip, from, to - from, error)) {
        clip.Note = "no clip: " + error;
        std::fprintf(stderr, "%s: no clip of %s: %s\n", DemoCommand().c_str(), clip.Span.c_str(),
                     error.c_str());
        return;
    }
    clip.Note = ProgressNote(clip);
}

bool PollClip(WindowClip& clip) {
    if (clip.Child <= 0)
        return false;
    const std::string before = clip.Note;
    Listen(clip);
    int status = 0;
    // waitpid gives 0 while the child runs and its id once it has ended, which also reaps it.
    // Finished then sets Child to -1, so the id is not waited for again.
    if (waitpid(clip.Child, &status, WNOHANG) == clip.Child)
        Finished(clip, status);
    else
        clip.Note = ProgressNote(clip);
    return clip.Note != before;
}

void EndClip(WindowClip& clip, bool abandon) {
    if (clip.Child <= 0)
        return;
    if (!abandon)
        std::fprintf(stderr, "%s: finishing the clip of %s before the end\n", DemoCommand().c_str(),
                     clip.Span.c_str());
    for (;;) {
        // A stop signal while waiting abandons the clip too.
        if (PcInterruptSignal() != 0)
            abandon = true;
        if (abandon) {
            kill(clip.Child, SIGTERM);
            int status = 0;
            // The child must be gone before its file is removed, or it could still create or write
            // it afterwards. A wait cut short by a signal is taken up again.
            while (waitpid(clip.Child, &status, 0) < 0 && errno == EINTR) {
            }
            close(clip.Output);
            clip.Output = -1;
            clip.Child = -1;
            unlink(clip.Temporary.c_str());
            std::fprintf(stderr, "%s: the clip of %s was abandoned; nothing was written\n",
                         DemoCommand().c_str(), clip.Span.c_str());
            return;
        }
        int status = 0;
        if (waitpid(clip.Child, &status, WNOHANG) == clip.Child) {
            Finished(clip, status);
            return;
        }
        pollfd p{clip.Output, POLLIN, 0};
        // The wait is bounded so that a stop signal and the child's end are looked for again after
        // 100 ms at the latest. Reading afterwards keeps the child from blocking on a full pipe.
        poll(&p, 1, 100);
        Listen(clip);
    }
}
