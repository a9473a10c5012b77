/*
 * Turns a loader status and the file's bytes into a message saying why loading failed. A format
 * failure is answered from the first 12 bytes alone. A read or memory failure has the chunks
 * walked again until one does not fit or declares a length outside its limits. When that walk
 * returns an empty string, and for all other statuses, the fixed wording of the code is used.
 */
#include "music/status_text.h"

#include "music/dsm.h"
#include "music/loader.h"

#include <algorithm>

const char* DSMStatusText(std::int16_t Status) {
    switch (Status) {
    case DSMErrNoMemory:
        return "out of memory";
    case DSMErrDevice:
        return "the sound device cannot take the sample data";
    case DSMErrOpen:
        return "cannot open the file";
    case DSMErrFormat:
        return "not a module";
    case DSMErrRead:
        return "read error";
    default:
        return "cannot load the module";
    }
}

namespace {

// The file's end, and the start of what it cuts short.
std::string EndsInside(std::size_t Size, const std::string& What, std::size_t Start) {
    return "the file ends at byte " + std::to_string(Size) + ", inside " + What +
           ", which starts at byte " + std::to_string(Start);
}

// Follows the chunks as the loader reads them (the instrument and pattern steps by their own
// records' lengths) to the first one the file cannot hold.
std::string WalkChunks(const byte* Data, std::size_t Size) {
    if (Size < 12)
        return EndsInside(Size, "the RIFF header", 0);
    // The RIFF length counts the 4 bytes of the form type, already passed here, so a length of 4
    // means no chunks and the loop is skipped.
    std::uint32_t left = DSMGetLong(Data + 4) - 4;
    std::size_t pos = 12;
    int insts = 0, patts = 0;
    while (left != 0) {
        // pos never exceeds Size, which keeps this unsigned subtraction from wrapping. Each pass
        // moves pos at least 8 bytes on, so the walk ends even if left never lands exactly on 0.
        if (Size - pos < 8) {
            if (pos == Size)
                return "the file ends at byte " + std::to_string(Size) +
                       ", before the chunks its RIFF header counts";
            return EndsInside(Size, "a chunk header", pos);
        }
        const std::uint32_t id = DSMGetLong(Data + pos);
        const std::uint32_t length = DSMGetLong(Data + pos + 4);
        left -= length + 8;
        const std::size_t body = pos + 8;
        const std::size_t room = Size - body;
        if (id == DSMCodeSONG) {
            // A song chunk shorter than DSMSong needs only its own length, and a longer one only
            // the structure's size.
            if (room < std::min<std::uint32_t>(length, sizeof(DSMSong)))
                return EndsInside(Size, "the song chunk", pos);
            pos = body + std::min<std::size_t>(length, room);
        } else if (id == DSMCodeINST && insts < DSMMaxInsts) {
            ++insts;
            const std::string name = "instrument " + std::to_string(insts) + "'s chunk";
            if (room < DSMInstFileSize)
                return EndsInside(Size, name, pos);
            const std::uint32_t samples = DSMGetLong(Data + body + 16);
            if (samples > DSMMaxSampleLength)
                return "instrument " + std::to_string(insts) + " has " + std::to_string(samples) +
                       " bytes of sample data, more than the " +
                       std::to_string(DSMMaxSampleLength) + " a module may hold";
            // Subtracting is sound because room was checked against DSMInstFileSize above. The
            // sample length, not the chunk's length, decides where the next header is looked for.
            if (room - DSMInstFileSize < samples)
                return EndsInside(Size, name, pos);
            pos = body + DSMInstFileSize + samples;
        } else if (id == DSMCodePATT && patts < DSMMaxPatts) {
            const std::string name = "pattern " + std::to_string(patts++) + "'s chunk";
            if (room < 2)
                return EndsInside(Size, name, pos);
            // This word counts itself: 64 empty rows give 66, so the next header is sought at body
            // + 66.
            const word bytes = DSMGetWord(Data + body);
            if (bytes < 2)
                return name + " at byte " + std::to_string(pos) +
                       " gives the pattern a length of " + std::to_string(bytes) +
                       ", less than its own length word";
            if (room < bytes)
                return EndsInside(Size, name, pos);
            pos = body + bytes;
        } else {
            pos = body + std::min<std::size_t>(length, room);
        }
    }
    return {};
}

} // namespace

std::string DSMDescribeFailure(const byte* Data, std::size_t Size, std::int16_t Status) {
    if (Status == DSMErrFormat) {
        if (Size >= 12 && DSMGetLong(Data) == DSMCodeRIFF) {
            std::string form;
            for (int i = 8; i < 12; ++i)
                form += Data[i] >= 0x20 && Data[i] < 0x7F ? static_cast<char>(Data[i]) : '?';
            return "not a module of this format (a RIFF file of form type \"" + form +
                   "\", not \"DSMF\")";
        }
        return "not a module of this format (it does not begin with \"RIFF\")";
    }
    // Memory failures are walked too, since a sample length above the limit says more than "out of
    // memory".
    if (Status == DSMErrRead || Status == DSMErrNoMemory) {
        const std::string cause = WalkChunks(Data, Size);
        if (!cause.empty())
            return cause;
    }
    return DSMStatusText(Status);
}
