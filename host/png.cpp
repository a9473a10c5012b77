/*
 * Builds a PNG in memory and puts it on disk. EncodePng lays out the signature and three chunks,
 * each framed and checksummed by Chunk, with zlib packing the pixels. WritePng opens the
 * replacement file only once the encoding has succeeded, so a failed compression leaves the path
 * untouched.
 */
#include "host/png.h"

#include "common/replace_file.h"
#include "common/write_all.h"

#include <array>
#include <cerrno>
#include <zlib.h>

namespace {

std::array<std::uint32_t, 256> CrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; n++) {
        std::uint32_t c = n;
        // Eight shifts work one byte through the polynomial in its bit-reversed form, so that Crc
        // can take a whole byte per lookup.
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
    static const auto table = CrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; i++)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // PNG stores numbers high byte first: 320 becomes 0, 0, 1, 64.
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& body) {
    Put32(out, static_cast<std::uint32_t>(body.size()));
    // Taken after the length is written, because the checksum covers the type and the body but not
    // the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc(out.data() + start, out.size() - start));
}

} // namespace

std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgb, int width, int height) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter set, no interlace
    Chunk(out, "IHDR", header);

    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    // Each row is preceded by its filter byte, so 320 pixels take 961 bytes and 200 rows take
    // 192200.
    for (int y = 0; y < height; y++) {
        raw.push_back(0); // filter: none
        const std::uint8_t* line = rgb + row * static_cast<std::size_t>(y);
        raw.insert(raw.end(), line, line + row);
    }
    // size goes in as the room available, enough for the worst case, and compress2 sets it to the
    // length used; the resize below cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    packed.resize(size);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, const std::uint8_t* rgb, int width, int height) {
    const std::vector<std::uint8_t> png = EncodePng(rgb, width, height);
    // A successful encoding holds at least the signature, so empty can only mean failure.
    if (png.empty()) {
        errno = ENOMEM;
        return false;
    }
    Replacement file;
    if (!OpenReplacement(path.c_str(), file, 0666))
        return false;
    // The outcome of the write is passed on, so that an incomplete file does not take the place of
    // path.
    return CloseReplacement(file, WriteAll(file.Fd, png.data(), png.size()));
}
