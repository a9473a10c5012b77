#include "tools/dsmplay/source.h"

#include "common/regular_file.h"
#include "music/loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than a module of 100 instruments and 128 patterns can hold.
constexpr std::size_t LargestModule = 64u << 20;

// What an empty file is opened on: a stream cannot be opened on an empty buffer.
byte NoBytes = 0;

bool ReadAll(int fd, std::vector<byte>& bytes, std::string& error) {
    bytes.clear();
    byte block[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        // A signal that interrupts the read is no error; the read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        // Tested before the block is added, so bytes never grows past the limit; exactly 64 MiB
        // still passes.
        if (bytes.size() + static_cast<std::size_t>(got) > LargestModule) {
            error = "larger than 64 MiB, not a module of this format";
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
}

} // namespace

bool ReadModuleFile(const std::string& name, ModuleFile& file, std::string& error) {
    file = ModuleFile{};
    file.Name = name == "-" ? "standard input" : name;
    file.FromInput = name == "-";
    if (name == "-")
        return ReadAll(STDIN_FILENO, file.Bytes, error);
    std::FILE* f = OpenRegularFile(name.c_str());
    if (f == nullptr) {
        error = errno == ENODEV ? "not a regular file" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fileno(f), &st) == 0;
    if (!ok)
        error = std::strerror(errno);
    else
        ok = ReadAll(fileno(f), file.Bytes, error);
    std::fclose(f);
    file.OnDisk = ok;
    file.Device = st.st_dev;
    file.Inode = st.st_ino;
    return ok;
}

DSM* LoadModule(const ModuleFile& file) {
    // An empty file is one byte of which none is read: a file that ends at once.
    void* data = file.Bytes.empty() ? &NoBytes : const_cast<byte*>(file.Bytes.data());
    std::FILE* f = fmemopen(data, file.Bytes.empty() ? 1 : file.Bytes.size(), "rb");
    if (f == nullptr) {
        DSMStatus = DSMErrNoMemory;
        return nullptr;
    }
    DSM* module = DSMLoadFrom(f, 0);
    std::fclose(f);
    return module;
}

bool SameFile(const ModuleFile& file, const std::string& path) {
    struct stat st {};
    return file.OnDisk && stat(path.c_str(), &st) == 0 && st.st_dev == file.Device &&
           st.st_ino == file.Inode;
}
