#include "music/status_text.h"

#include "music/dsm.h"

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
