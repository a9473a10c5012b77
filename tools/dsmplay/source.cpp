#include "tools/dsmplay/source.h"

#include "common/regular_file.h"
#include "common/shown_name.h"
#include "music/loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than a module of 100 instruments and 128 patterns can hold.
constexpr std::size_t LargestModule = 64u << 20;

bool ReadAll(int fd, std::vector<byte>& bytes, std::string& error) {
    bytes.clear();
    byte block[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        if (bytes.size() + static_cast<std::size_t>(got) > LargestModule) {
            error = "larger than 64 MiB, not a module of this format";
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
}

} // namespace

bool ReadModuleFile(const std::string& Name, ModuleFile& File, std::string& Error) {
    File = ModuleFile{};
    File.Name = Name == "-" ? "standard input" : ShownName(Name); // shown, never opened
    File.FromInput = Name == "-";
    if (Name == "-")
        return ReadAll(STDIN_FILENO, File.Bytes, Error);
    std::FILE* f = OpenRegularFile(Name.c_str());
    if (f == nullptr) {
        Error = errno == ENODEV ? "not a regular file" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fileno(f), &st) == 0;
    if (!ok)
        Error = std::strerror(errno);
    else
        ok = ReadAll(fileno(f), File.Bytes, Error);
    std::fclose(f);
    File.OnDisk = ok;
    File.Device = st.st_dev;
    File.Inode = st.st_ino;
    return ok;
}

DSM* LoadModule(const ModuleFile& File) {
    // An empty buffer cannot be opened as a stream; it is a file that ends at once.
    static byte nothing = 0;
    void* data = File.Bytes.empty() ? &nothing : const_cast<byte*>(File.Bytes.data());
    std::FILE* f = fmemopen(data, File.Bytes.empty() ? 1 : File.Bytes.size(), "rb");
    if (f == nullptr) {
        DSMStatus = DSMErrNoMemory;
        return nullptr;
    }
    DSM* module = DSMLoadFrom(f, 0);
    std::fclose(f);
    return module;
}

bool SameFile(const ModuleFile& File, const std::string& Path) {
    struct stat st {};
    return File.OnDisk && stat(Path.c_str(), &st) == 0 && st.st_dev == File.Device &&
           st.st_ino == File.Inode;
}
