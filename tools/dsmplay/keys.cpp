#include "tools/dsmplay/keys.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

bool Held = false;
int Fd = -1;         // the terminal read, while held
bool Opened = false; // Fd was opened here, not standard input
termios Saved{};
std::string Pending; // bytes read but not yet taken

void RestoreAtExit() {
    KeysRelease();
}

// Standard input when it is a terminal; else, with Controlling, the controlling terminal, but
// only in the foreground: a job in the background would be stopped for taking it.
int OpenTerminal(bool Controlling) {
    if (isatty(STDIN_FILENO) == 1)
        return STDIN_FILENO;
    if (!Controlling)
        return -1;
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && tcgetpgrp(fd) != getpgrp()) {
        close(fd);
        return -1;
    }
    Opened = fd >= 0;
    return fd;
}

void CloseTerminal() {
    if (Opened)
        close(Fd);
    Fd = -1;
    Opened = false;
}

} // namespace

bool KeysHold(bool Controlling) {
    if (Held)
        return true;
    Fd = OpenTerminal(Controlling);
    if (Fd < 0 || tcgetattr(Fd, &Saved) != 0) {
        CloseTerminal();
        return false;
    }
    termios raw = Saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(Fd, TCSANOW, &raw) != 0) {
        CloseTerminal();
        return false;
    }
    static bool registered = false;
    if (!registered)
        registered = std::atexit(RestoreAtExit) == 0;
    Held = true;
    Pending.clear();
    return true;
}

void KeysRelease() {
    if (!Held)
        return;
    tcsetattr(Fd, TCSANOW, &Saved);
    CloseTerminal();
    Held = false;
}

Key KeysRead() {
    if (!Held)
        return Key::None;
    char buf[64];
    const ssize_t got = read(Fd, buf, sizeof buf);
    if (got > 0)
        Pending.append(buf, static_cast<std::size_t>(got));
    while (!Pending.empty()) {
        const char c = Pending[0];
        if (c == '\x1b') {
            // An arrow comes as ESC [ C or ESC O C; ESC alone is a key of its own.
            if (Pending.size() >= 3 && (Pending[1] == '[' || Pending[1] == 'O')) {
                const char final = Pending[2];
                Pending.erase(0, 3);
                if (final == 'C')
                    return Key::Next;
                if (final == 'D')
                    return Key::Previous;
                if (final == 'A')
                    return Key::On;
                if (final == 'B')
                    return Key::Back;
                continue;
            }
            if (Pending.size() == 1) {
                Pending.clear();
                return Key::Quit;
            }
            if (Pending[1] != '[' && Pending[1] != 'O') {
                Pending.erase(0, 1);
                return Key::Quit;
            }
            return Key::None; // the rest of a sequence is still coming
        }
        Pending.erase(0, 1);
        switch (c) {
        case ' ':
            return Key::Pause;
        case 'q':
        case 'Q':
            return Key::Quit;
        case '+':
        case '=':
            return Key::Louder;
        case '-':
        case '_':
            return Key::Softer;
        case 'n':
        case 'N':
            return Key::NextFile;
        case 'p':
        case 'P':
            return Key::PreviousFile;
        case 'h':
        case 'H':
        case '?':
            return Key::Help;
        default:
            break;
        }
    }
    return Key::None;
}
