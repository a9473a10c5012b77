// BIOS key codes (scan code << 8 | ASCII), and a host that reads its keys as bytes from a
// file descriptor: for scripts, pipes and tests, in virtual time, showing nothing.
#pragma once

#include "pc/host.h"

#include <memory>

inline constexpr word BiosKeyUp = 0x4800;
inline constexpr word BiosKeyDown = 0x5000;
inline constexpr word BiosKeyLeft = 0x4B00;
inline constexpr word BiosKeyRight = 0x4D00;
inline constexpr word BiosKeyEnter = 0x1C0D;
inline constexpr word BiosKeyEsc = 0x011B;

// The key code a US keyboard gives for a character; bytes it has no key for come with scan
// code 0.
word BiosKeyForAscii(byte c);

// Keys from the bytes of fd: ESC [ A / ESC O A and B, C, D for Up, Down, Right and Left
// (other escape sequences are skipped), CR, LF or CR LF for Enter, an ESC that starts no
// sequence for Esc, anything else as its ASCII. Once the input ends every key is Esc.
// fd stays open and belongs to the caller.
std::unique_ptr<Host> OpenStdinKeysHost(int fd);
