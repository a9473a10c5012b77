#include "common/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links in a row as the system itself follows before it gives up.
constexpr int MaxLinks = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new file beside the target under a name nobody else holds. O_EXCL with
// O_NOFOLLOW never opens an existing file or follows a link planted under that name.
int CreateTemporary(const std::string& target, std::string& name) {
    const std::string stem = FolderOf(target) + "/." + BaseOf(target) + ".";
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name =
            stem + std::to_string(getpid()) + "." + std::to_string(pick() % 1000000000u) + ".tmp";
        const int fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool WriteAll(int fd, const byte* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file a name stands for once its symbolic links are followed, each link's target taken
// relative to the link's own folder; empty when the links go round in circles.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < MaxLinks; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string to(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<std::size_t>(n) == to.size()) {
            return {};
        }
        to.resize(static_cast<std::size_t>(n));
        if (to.front() != '/') {
            const std::string folder = FolderOf(path);
            to = (folder == "/" ? "" : folder) + "/" + to;
        }
        path = to;
    }
    return {};
}

// A file its owner made read-only stays as it is, as it would for a program that opens it
// for writing; the write bit is asked of the owner even where the caller could write anyway.
// The permissions of a file that may be replaced go to its successor.
bool MayReplace(const char* path, std::optional<mode_t>& mode) {
    struct stat old {};
    if (stat(path, &old) != 0) {
        return errno == ENOENT;
    }
    mode = old.st_mode & 0777;
    return (old.st_mode & S_IWUSR) != 0 && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

} // namespace

bool ReplaceFile(const char* FileName, const byte* Data, std::size_t Size) {
    // A link stays a link: the file it leads to is the one replaced, in its own folder.
    const std::string target = FollowLinks(FileName);
    std::optional<mode_t> mode;
    if (target.empty() || !MayReplace(target.c_str(), mode)) {
        return false;
    }
    const std::string folder = FolderOf(target);
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) {
        return false;
    }
    const bool written =
        (!mode || fchmod(fd, *mode) == 0) && WriteAll(fd, Data, Size) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // Make the new name itself durable; the file is already in place if this fails.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
