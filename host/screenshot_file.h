// Screenshots and clips taken by a key: each in a new file in the current folder, or in the
// folder TAV_PICTURES names (the launcher's choice, the user's pictures folder).
#pragma once

#include <cstdint>
#include <string>

// Where a key's pictures and clips go: "" for the current folder, else the folder and a slash.
std::string KeptFilesFolder();

// Writes the picture (width x height RGB pixels) as PNG to the first of PREFIX-001.png,
// PREFIX-002.png, ... that does not exist yet, by the replacement rule: written whole beside
// it, flushed, and named only while the name is still free; nothing existing is opened.
// Returns the file's name, or an empty string and the reason in error.
std::string SaveNewPng(const std::string& prefix, const std::uint8_t* rgb, int width, int height,
                       std::string& error);
