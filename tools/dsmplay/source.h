// A module file read whole into memory, from a regular file or from standard input ("-"), so
// that it can be loaded more than once (described silently, then played on the card).
#pragma once

#include "music/dsm.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct ModuleFile {
    std::string Name; // for messages: as given, or "standard input" for "-"
    std::vector<byte> Bytes;
    bool FromInput = false; // read from standard input
    bool OnDisk = false;    // a regular file, with its device and inode
    dev_t Device = 0;
    ino_t Inode = 0;
};

// Reads the file. False with the reason in error when it is missing, not a regular file,
// unreadable or far larger than any module.
bool ReadModuleFile(const std::string& name, ModuleFile& file, std::string& error);

// Loads the module from the bytes (the kit must be started). Null with DSMStatus set.
DSM* LoadModule(const ModuleFile& file);

// True when path names the same file as the module (so writing it would destroy the input).
bool SameFile(const ModuleFile& file, const std::string& path);
