#include "host/sound/wav.h"

#include "common/write_all.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t HeaderBytes = 44;
constexpr std::uint64_t MaxDataBytes = 0xFFFFFFFFull - (HeaderBytes - 8);
// Writes to a file go out a megabyte at a time: fewer calls cost less than copying. A stream
// (a pipe, a terminal, a device) takes what a pipe holds, which also stays in the cache.
constexpr std::size_t FileBufferBytes = 1 << 20;
constexpr std::size_t StreamBufferBytes = 64 << 10;

std::size_t BufferBytes(const WavWriter& w) {
    return w.Seekable ? FileBufferBytes : StreamBufferBytes;
}

void Put(byte* at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        at[i] = static_cast<byte>(value >> (8 * i));
}

// dataBytes of 0xFFFFFFFF marks a stream of unknown length.
void MakeHeader(byte (&h)[HeaderBytes], const AudioFormat& f, std::uint32_t dataBytes) {
    const auto frameBytes = static_cast<std::uint32_t>(BytesPerFrame(f));
    std::memcpy(h, "RIFF", 4);
    Put(h + 4, dataBytes == 0xFFFFFFFFu ? dataBytes : HeaderBytes - 8 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put(h + 16, 16, 4);
    Put(h + 20, 1, 2); // PCM
    Put(h + 22, f.Channels, 2);
    Put(h + 24, f.Rate, 4);
    Put(h + 28, f.Rate * frameBytes, 4);
    Put(h + 32, frameBytes, 2);
    Put(h + 34, f.Bits, 2);
    std::memcpy(h + 36, "data", 4);
    Put(h + 40, dataBytes, 4);
}

// Writes it all, or says why not in error.
void WriteOut(int fd, const byte* data, std::size_t size, std::string& error) {
    if (!WriteAll(fd, data, size))
        error = std::strerror(errno);
}

bool Flush(WavWriter& w) {
    if (w.Error.empty() && !w.Buffer.empty())
        WriteOut(w.Fd, w.Buffer.data(), w.Buffer.size(), w.Error);
    w.Buffer.clear();
    return w.Error.empty();
}

} // namespace

bool WavOpen(WavWriter& w, const std::string& path, const AudioFormat& format, std::string& error) {
    WavAbandon(w);
    w = WavWriter{};
    w.Path = path;
    w.Format = format;
    struct stat st {};
    if (path == "-") {
        w.Fd = STDOUT_FILENO;
        // Fixed up only where the header is the file's start and can be written over (a
        // file opened for appending would take the header at its end instead).
        const int flags = fcntl(w.Fd, F_GETFL);
        w.Seekable = fstat(w.Fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
                     (flags & O_APPEND) == 0 && lseek(w.Fd, 0, SEEK_CUR) == 0;
    } else if (path == "/dev/null") {
        // The null device by its name is a stream, as standard output is: rendering into it
        // measures speed. Any other device is refused by the replacement rule below.
        w.Fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        w.Seekable = false;
    } else {
        // Replaced only when the WAV is whole, as any file is; only a regular file, or none yet.
        if (OpenReplacement(path.c_str(), w.File, 0666))
            w.Fd = w.File.Fd;
        w.Seekable = true;
    }
    if (w.Fd < 0) {
        error = "cannot create " + path + ": " + ReplaceErrorText(errno);
        return false;
    }
    w.Buffer.reserve(BufferBytes(w));
    byte header[HeaderBytes];
    MakeHeader(header, format, w.Seekable ? 0 : 0xFFFFFFFFu);
    w.Buffer.assign(header, header + HeaderBytes);
    return true;
}

void WavWrite(WavWriter& w, const void* frames, std::uint32_t count) {
    if (w.Fd < 0 || !w.Error.empty())
        return;
    const std::size_t bytes = std::size_t{count} * BytesPerFrame(w.Format);
    if (w.Seekable && w.DataBytes + bytes > MaxDataBytes) {
        w.Error = "the WAV would pass 4 GiB";
        return;
    }
    w.DataBytes += bytes;
    const auto* p = static_cast<const byte*>(frames);
    if (w.Buffer.size() + bytes > BufferBytes(w) && !Flush(w))
        return;
    if (bytes >= BufferBytes(w))
        WriteOut(w.Fd, p, bytes, w.Error);
    else
        w.Buffer.insert(w.Buffer.end(), p, p + bytes);
}

bool WavClose(WavWriter& w, std::string& error) {
    if (w.Fd < 0) {
        error = "the sound file is not open";
        return false;
    }
    bool ok = Flush(w);
    if (ok && w.Seekable) {
        byte header[HeaderBytes];
        MakeHeader(header, w.Format, static_cast<std::uint32_t>(w.DataBytes));
        const ssize_t put = pwrite(w.Fd, header, HeaderBytes, 0);
        if (put != static_cast<ssize_t>(HeaderBytes)) {
            w.Error = put < 0 ? std::strerror(errno) : "the header could not be written";
            ok = false;
        }
    }
    if (w.File.Fd >= 0) {
        if (!CloseReplacement(w.File, ok) && ok) {
            w.Error = std::strerror(errno);
            ok = false;
        }
    } else if (w.Fd != STDOUT_FILENO && close(w.Fd) != 0 && ok) {
        w.Error = std::strerror(errno);
        ok = false;
    }
    w.Fd = -1;
    if (!ok)
        error = w.Error;
    return ok;
}

void WavAbandon(WavWriter& w) {
    if (w.File.Fd >= 0)
        CloseReplacement(w.File, false);
    else if (w.Fd >= 0 && w.Fd != STDOUT_FILENO)
        close(w.Fd);
    w.Fd = -1;
}
