/*
 * Streams sound to a WAV file whose length is unknown until the end. WavOpen writes a header with
 * a data length of 0, WavWrite appends and counts the bytes in DataBytes, and WavClose goes back
 * to write the header again with the real count. Failed, once set, stops further writing and makes
 * WavClose return false.
 */
#include "host/wav.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint32_t HeaderBytes = 44;
// The RIFF length is 32 bits wide and counts the data plus 36 header bytes, so the data may reach
// 4294967259 bytes.
constexpr std::uint64_t MaxDataBytes = 0xFFFFFFFFull - (HeaderBytes - 8);

// Stores the lowest byte first on any machine: 44100 (0xAC44) in 2 bytes becomes 44 AC.
void Put(byte* at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        at[i] = static_cast<byte>(value >> (8 * i));
}

void MakeHeader(byte (&h)[HeaderBytes], const AudioFormat& f, std::uint32_t dataBytes) {
    const std::uint32_t frameBytes = f.Channels * f.Bits / 8u;
    std::memcpy(h, "RIFF", 4);
    Put(h + 4, HeaderBytes - 8 + dataBytes, 4);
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

} // namespace

bool WavOpen(WavWriter& w, const std::string& Path, const AudioFormat& Format, std::string& Error) {
    w = WavWriter{};
    w.Format = Format;
    w.File = std::fopen(Path.c_str(), "wb");
    if (w.File == nullptr) {
        Error = "cannot create " + Path + ": " + std::strerror(errno);
        return false;
    }
    byte header[HeaderBytes];
    MakeHeader(header, Format, 0);
    if (std::fwrite(header, 1, HeaderBytes, w.File) != HeaderBytes)
        w.Failed = true;
    return true;
}

void WavWrite(WavWriter& w, const void* Frames, std::uint32_t Count) {
    if (w.File == nullptr || w.Failed)
        return;
    const std::size_t bytes = std::size_t{Count} * w.Format.Channels * w.Format.Bits / 8u;
    // The limit is tested before writing, so a block that would pass it is left out whole.
    if (w.DataBytes + bytes > MaxDataBytes || std::fwrite(Frames, 1, bytes, w.File) != bytes)
        w.Failed = true;
    else
        w.DataBytes += bytes;
}

bool WavClose(WavWriter& w, std::string& Error) {
    if (w.File == nullptr) {
        Error = "the sound file is not open";
        return false;
    }
    bool ok = !w.Failed;
    if (ok) {
        byte header[HeaderBytes];
        MakeHeader(header, w.Format, static_cast<std::uint32_t>(w.DataBytes));
        ok = std::fflush(w.File) == 0 && std::fseek(w.File, 0, SEEK_SET) == 0 &&
             std::fwrite(header, 1, HeaderBytes, w.File) == HeaderBytes;
    }
    // Closing can still flush the rewritten header, so its result counts too; it runs after a
    // failure as well, to release the file.
    if (std::fclose(w.File) != 0)
        ok = false;
    w.File = nullptr;
    if (!ok)
        Error = "cannot write the sound file";
    return ok;
}
