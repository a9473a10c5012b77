/*
 * Runs a child in a process group of its own, drains its output and waits for its end, giving up
 * once a new stop signal is counted. ReadToEnd does not reap the child when the output ends, so
 * WaitChild has to follow it. Both wait through ReadyUnlessStopped against the caller's count
 * heard, and on a stop both hand over to EndChild, after which the pid is reaped and must not be
 * waited for again.
 */
#include "host/child_process.h"

#include "process/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/bin:/usr/bin";
    for (;;) {
        const std::size_t end = dirs.find(':');
        const std::string_view dir = dirs.substr(0, end);
        // An empty entry in PATH means the current directory: "/bin::/usr/bin" is tried as /bin, .
        // and /usr/bin.
        std::string file(dir.empty() ? std::string_view(".") : dir);
        file.append("/").append(program);
        if (access(file.c_str(), X_OK) == 0)
            return true;
        if (end == std::string_view::npos)
            return false;
        dirs.remove_prefix(end + 1);
    }
}

int SpawnAlone(pid_t& pid, const posix_spawn_file_actions_t& actions,
               std::vector<std::string>& args) {
    std::vector<char*> argv;
    // argv points into the strings of args, which must hold at least the program's name.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 makes the child's pid its group's id, which EndChild relies on to kill the group by
    // -pid.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc;
}

namespace {

// The child's group killed at once and the child reaped.
ChildWait EndChild(pid_t pid) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ChildWait::Stopped;
}

// Waits until fd is ready for events, or a stop signal has come since the count heard: false
// then. fd -1 waits only for the stop, for up to timeoutMs.
bool ReadyUnlessStopped(int fd, short events, int timeoutMs, int heard) {
    // Rearmed before the count is read, so a stop that came before the rearm still shows in the
    // count.
    RearmStopSignalFd();
    for (;;) {
        if (StopSignalCount() != heard)
            return false;
        pollfd fds[2] = {{fd, events, 0}, {StopSignalFd(), POLLIN, 0}};
        const int n = poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // True also after a timeout or a failed poll: it says only that no stop came, so callers
        // try their read or waitpid again.
        return StopSignalCount() == heard;
    }
}

} // namespace

ChildWait ReadToEnd(int fd, std::string& text, pid_t pid, int heard) {
    char buffer[4096];
    for (;;) {
        if (!ReadyUnlessStopped(fd, POLLIN, -1, heard)) {
            close(fd);
            return EndChild(pid);
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return ChildWait::Done;
}

ChildWait WaitChild(pid_t pid, int& status, int heard) {
    // A descriptor that becomes readable when the child ends; without one, a look every 10 ms.
    const int child = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        // Asked before the stop count, so a child that has already ended gives Done even when a
        // stop has come.
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR)) {
            if (child >= 0)
                close(child);
            return got == pid ? ChildWait::Done : ChildWait::Lost;
        }
        if (!ReadyUnlessStopped(child, POLLIN, child >= 0 ? -1 : 10, heard)) {
            if (child >= 0)
                close(child);
            return EndChild(pid);
        }
    }
}
