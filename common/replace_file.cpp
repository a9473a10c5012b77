#include "common/replace_file.h"

#include "common/write_all.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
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

// The longest file name the folder takes; the common limit when it does not say.
std::size_t NameLimit(const std::string& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// Creates a new file beside the target under a name nobody else holds, which the folder
// takes however long the target's name is: a long name is shortened in the new file's,
// never in the middle of a UTF-8 character. O_EXCL with O_NOFOLLOW never opens an existing
// file or follows a link planted under that name.
int CreateTemporary(const std::string& target, std::string& name, mode_t create) {
    const std::string folder = FolderOf(target);
    std::string base = BaseOf(target);
    constexpr std::size_t Marks = 2 + 10 + 1 + 9 + 4; // ".", ".", the pid, ".", 9 digits, ".tmp"
    const std::size_t limit = NameLimit(folder);
    if (base.size() + Marks > limit) {
        std::size_t keep = limit > Marks ? limit - Marks : 0;
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
            --keep;
        base.resize(keep);
    }
    const std::string stem = folder + "/." + base + ".";
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name =
            stem + std::to_string(getpid()) + "." + std::to_string(pick() % 1000000000u) + ".tmp";
        const int fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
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

// Only a regular file is replaced: a directory, device, FIFO or socket under the name stays
// what it is (a rename would put a plain file in a device's place). A file its owner made
// read-only stays as it is, as it would for a program that opens it for writing; the write
// bit is asked of the owner even where the caller could write anyway. What is found of a
// file that may be replaced goes into old, for its successor.
bool MayReplace(const char* path, std::optional<struct stat>& old) {
    struct stat st {};
    if (stat(path, &st) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return false;
    }
    old = st;
    return (st.st_mode & S_IWUSR) != 0 && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

// The new file takes the old one's owner and group where the writer may give them (root may;
// anyone may keep a group of their own), else it stays the writer's as any new file would;
// then its permissions, which a change of owner may have cut.
bool TakeOver(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int group = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    return fchmod(fd, old.st_mode & 0777) == 0;
}

// Gives the file its name only while nobody holds the name; EEXIST when somebody does. A
// file system that cannot rename so, or a C library without the call (the web page's),
// takes a second link, which fails the same way.
bool NameIfFree(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

} // namespace

bool OpenReplacement(const char* fileName, Replacement& r, mode_t create) {
    r = Replacement{};
    // A link stays a link: the file it leads to is the one replaced, in its own folder.
    std::string target = FollowLinks(fileName);
    if (target.empty()) {
        errno = ELOOP;
        return false;
    }
    std::optional<struct stat> old;
    errno = 0;
    if (!MayReplace(target.c_str(), old)) {
        if (errno == 0)
            errno = EACCES; // refused for the owner's missing write bit
        return false;
    }
    std::string temporary;
    const int fd = CreateTemporary(target, temporary, create);
    if (fd < 0)
        return false;
    if (old && !TakeOver(fd, *old)) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    r = Replacement{fd, std::move(target), std::move(temporary)};
    return true;
}

bool OpenNewFile(const char* fileName, Replacement& r, mode_t create) {
    r = Replacement{};
    struct stat st {};
    if (lstat(fileName, &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    std::string temporary;
    const int fd = CreateTemporary(fileName, temporary, create);
    if (fd < 0)
        return false;
    r = Replacement{fd, fileName, std::move(temporary), true};
    return true;
}

bool CloseReplacement(Replacement& r, bool keep) {
    if (r.Fd < 0)
        return false;
    bool ok = keep && fsync(r.Fd) == 0;
    int error = errno;
    if (close(r.Fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && !(r.New ? NameIfFree(r.Temporary, r.Target)
                      : std::rename(r.Temporary.c_str(), r.Target.c_str()) == 0)) {
        ok = false;
        error = errno;
    }
    if (ok) {
        // Make the new name itself durable; the file is already in place if this fails.
        const int dir = open(FolderOf(r.Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    } else {
        unlink(r.Temporary.c_str());
        errno = error;
    }
    r = Replacement{};
    return ok;
}

const char* ReplaceErrorText(int error) {
    return error == ENODEV ? "not a regular file" : std::strerror(error);
}

bool ReplaceFile(const char* fileName, const byte* data, std::size_t size) {
    Replacement r;
    if (!OpenReplacement(fileName, r, 0644))
        return false;
    return CloseReplacement(r, WriteAll(r.Fd, data, size));
}
