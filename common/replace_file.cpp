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
std::size_t NameLimit(int folder) {
    const long limit = fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// The folder a path lies in, opened for the calls relative to it (and for its flush to disk
// where it may be read); -1 with errno set when it cannot be opened.
int OpenFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES)
        return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    return fd;
}

// Creates a new file beside the target, in folder, under a name nobody else holds, which the
// folder takes however long the target's name is: a long name is shortened in the new
// file's, never in the middle of a UTF-8 character. O_EXCL with O_NOFOLLOW never opens an
// existing file or follows a link planted under that name.
int CreateTemporary(int folder, const std::string& target, std::string& name, mode_t create) {
    std::string base = BaseOf(target);
    constexpr std::size_t Marks = 2 + 10 + 1 + 9 + 4; // ".", ".", the pid, ".", 9 digits, ".tmp"
    const std::size_t limit = NameLimit(folder);
    if (base.size() + Marks > limit) {
        std::size_t keep = limit > Marks ? limit - Marks : 0;
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
            --keep;
        base.resize(keep);
    }
    const std::string stem = "." + base + ".";
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name =
            stem + std::to_string(getpid()) + "." + std::to_string(pick() % 1000000000u) + ".tmp";
        const int fd = openat(folder, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create);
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
// bit is asked of the owner even where the caller could write anyway (EACCES). What is found
// of a file that may be replaced goes into old, for its successor. flags are fstatat's.
bool MayReplace(int folder, const std::string& name, int flags, std::optional<struct stat>& old) {
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, flags) != 0) {
        return errno == ENOENT;
    }
    if (S_ISLNK(st.st_mode)) {
        errno = ChangedLink;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return false;
    }
    old = st;
    if ((st.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return false;
    }
    return faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0; // its errno: EROFS too
}

// What is at the target now, just before it is replaced, gets the answer it would have had
// at the start: the name must still lead to the same file, through the same links, and what
// stands there must be a file that may be replaced, or nothing. A new file's name must still
// be free; NameIfFree holds that to the moment itself.
bool MayStillReplace(const Replacement& r) {
    if (r.New)
        return true;
    if (FollowLinks(r.Asked) != r.Target) {
        errno = ChangedLink;
        return false;
    }
    std::optional<struct stat> now;
    return MayReplace(r.Folder, r.TargetName, AT_SYMLINK_NOFOLLOW, now);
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
bool NameIfFree(const Replacement& r) {
#ifdef RENAME_NOREPLACE
    if (renameat2(r.Folder, r.TemporaryName.c_str(), r.Folder, r.TargetName.c_str(),
                  RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (linkat(r.Folder, r.TemporaryName.c_str(), r.Folder, r.TargetName.c_str(), 0) != 0)
        return false;
    unlinkat(r.Folder, r.TemporaryName.c_str(), 0);
    return true;
}

// The new file beside target, made in folder; false with errno set, nothing left and folder
// closed when it cannot be made or given old's owner and permissions.
bool Begin(Replacement& r, int folder, const std::string& target, mode_t create,
           const std::optional<struct stat>& old) {
    std::string name;
    const int fd = CreateTemporary(folder, target, name, create);
    if (fd >= 0 && (!old || TakeOver(fd, *old))) {
        r.Fd = fd;
        r.Folder = folder;
        r.Target = target;
        r.TargetName = BaseOf(target);
        r.TemporaryName = name;
        const std::string where = FolderOf(target);
        r.Temporary = (where == "/" ? "" : where) + "/" + name;
        return true;
    }
    const int error = errno;
    if (fd >= 0) {
        close(fd);
        unlinkat(folder, name.c_str(), 0);
    }
    close(folder);
    errno = error;
    return false;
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
    const int folder = OpenFolder(target);
    if (folder < 0)
        return false;
    std::optional<struct stat> old;
    if (!MayReplace(folder, BaseOf(target), 0, old)) {
        const int error = errno;
        close(folder);
        errno = error;
        return false;
    }
    r.Asked = fileName;
    return Begin(r, folder, target, create, old);
}

bool OpenNewFile(const char* fileName, Replacement& r, mode_t create) {
    r = Replacement{};
    const int folder = OpenFolder(fileName);
    if (folder < 0)
        return false;
    struct stat st {};
    const bool taken = fstatat(folder, BaseOf(fileName).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (taken || errno != ENOENT) {
        const int error = taken ? EEXIST : errno;
        close(folder);
        errno = error;
        return false;
    }
    r.Asked = fileName;
    r.New = true;
    return Begin(r, folder, fileName, create, std::nullopt);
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
    if (ok && !MayStillReplace(r)) {
        ok = false;
        error = errno;
    }
    if (ok && !(r.New ? NameIfFree(r)
                      : renameat(r.Folder, r.TemporaryName.c_str(), r.Folder,
                                 r.TargetName.c_str()) == 0)) {
        ok = false;
        error = errno;
    }
    if (ok) {
        // Make the new name itself durable; the file is already in place if this fails.
        fsync(r.Folder);
    } else {
        unlinkat(r.Folder, r.TemporaryName.c_str(), 0);
        errno = error;
    }
    close(r.Folder);
    r = Replacement{};
    if (!ok)
        errno = error;
    return ok;
}

const char* ReplaceErrorText(int error) {
    if (error == ChangedLink)
        return "its link was changed while it was written";
    return error == ENODEV ? "not a regular file" : std::strerror(error);
}

bool ReplaceFile(const char* fileName, const byte* data, std::size_t size) {
    Replacement r;
    if (!OpenReplacement(fileName, r, 0644))
        return false;
    return CloseReplacement(r, WriteAll(r.Fd, data, size));
}
