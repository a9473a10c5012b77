// A small PNG writer for screenshots: 8-bit RGB, compressed with zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height pixels of 3 bytes each (red, green, blue), rows top to bottom.
// Empty when compression fails.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgb, int width, int height);

// Writes the PNG to path by the replacement rule: whole or not at all, never over anything but
// a regular file. False with errno set by the failing call (ENOMEM: compression failed).
bool WritePng(const std::string& path, const std::uint8_t* rgb, int width, int height);
