#include "tools/dsmplay/keys.h"

#include <cstdlib>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

bool Held = false;
termios Saved{};
std::string Pending; // bytes read but not yet taken

void RestoreAtExit() {
    KeysRelease();
}

} // namespace

bool KeysHold() {
    if (Held)
        return true;
    if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &Saved) != 0)
        return false;
    termios raw = Saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
        return false;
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
    tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
    Held = false;
}

Key KeysRead() {
    if (!Held)
        return Key::None;
    char buf[64];
    const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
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
        default:
            break;
        }
    }
    return Key::None;
}
