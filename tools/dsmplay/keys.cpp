#include "tools/dsmplay/keys.h"

#include "process/stop_signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

bool Held = false;
int Fd = -1;         // the terminal read, while held
bool Opened = false; // Fd was opened here, not standard input
bool Away = false;   // held, but the terminal is the shell's until we are in front again
termios Saved{};
termios Raw{};
bool Registered = false;                  // the release at exit and SIGCONT's handler are set
std::string Pending;                      // bytes read but not yet taken
volatile std::sig_atomic_t StopTyped = 0; // Ctrl+Z: give the terminal back, then stop
volatile std::sig_atomic_t Continued = 0; // going on after a stop: take the terminal again
void (*BeforeStop)() = nullptr;

void RestoreAtExit() {
    KeysRelease();
}

// Standard input when it is a terminal; else, with Controlling, the controlling terminal, but
// only in the foreground: a job in the background would be stopped for taking it.
int OpenTerminal(bool controlling) {
    if (isatty(STDIN_FILENO) == 1)
        return STDIN_FILENO;
    if (!controlling)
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

void OnStopTyped(int) {
    StopTyped = 1;
}

void OnContinued(int) {
    Continued = 1;
}

// Ctrl+Z while the terminal is held: the shell gets the terminal as it was and a clean line,
// then the program stops as it would have at once. It goes on here after fg (or bg).
void StopHere() {
    if (BeforeStop != nullptr)
        BeforeStop();
    tcsetattr(Fd, TCSANOW, &Saved);
    if (isatty(STDERR_FILENO) == 1)
        std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    CatchUnlessIgnored({SIGTSTP}, OnStopTyped, SA_RESTART);
    Away = true;
}

// Takes the raw mode back once the program is in front again: a shell may have set the
// terminal its own way meanwhile, and one in the background must leave it alone.
void TakeBackWhenInFront() {
    if (Continued != 0) {
        Continued = 0;
        Away = true;
    }
    if (Away && tcgetpgrp(Fd) == getpgrp() && tcsetattr(Fd, TCSANOW, &Raw) == 0)
        Away = false;
}

} // namespace

bool KeysHold(bool controlling) {
    if (Held)
        return true;
    Fd = OpenTerminal(controlling);
    if (Fd < 0 || tcgetattr(Fd, &Saved) != 0) {
        CloseTerminal();
        return false;
    }
    Raw = Saved;
    Raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    Raw.c_cc[VMIN] = 0;
    Raw.c_cc[VTIME] = 0;
    if (tcsetattr(Fd, TCSANOW, &Raw) != 0) {
        CloseTerminal();
        return false;
    }
    if (!Registered) {
        Registered = std::atexit(RestoreAtExit) == 0;
        CatchUnlessIgnored({SIGCONT}, OnContinued, SA_RESTART);
    }
    CatchUnlessIgnored({SIGTSTP}, OnStopTyped, SA_RESTART);
    Held = true;
    Away = false;
    Pending.clear();
    return true;
}

void KeysRelease() {
    if (!Held)
        return;
    tcsetattr(Fd, TCSANOW, &Saved);
    CloseTerminal();
    Held = false;
    // Ctrl+Z stops the program at once again; one typed just now does so here.
    struct sigaction now {};
    if (sigaction(SIGTSTP, nullptr, &now) == 0 && now.sa_handler == OnStopTyped)
        std::signal(SIGTSTP, SIG_DFL);
    if (StopTyped != 0) {
        StopTyped = 0;
        std::raise(SIGTSTP);
    }
}

void KeysBeforeStop(void (*Hook)()) {
    BeforeStop = Hook;
}

Key KeysRead() {
    if (!Held)
        return Key::None;
    if (StopTyped != 0) {
        StopTyped = 0;
        StopHere();
    }
    TakeBackWhenInFront();
    if (Away)
        return Key::None;
    char buf[64];
    const ssize_t got = read(Fd, buf, sizeof buf);
    if (got > 0)
        Pending.append(buf, static_cast<std::size_t>(got));
    while (!Pending.empty()) {
        const char c = Pending[0];
        if (c == '\x1b') {
            // An arrow comes as ESC [ C or ESC O C, Page Up and Down as ESC [ 5 ~ and ESC [ 6 ~;
            // ESC alone is a key of its own.
            if (Pending.size() >= 3 && Pending[1] == '[' && Pending[2] >= '0' &&
                Pending[2] <= '9') {
                if (Pending.size() < 4)
                    return Key::None; // the rest of the sequence is still coming
                const char number = Pending[2];
                Pending.erase(0, 4);
                if (number == '5')
                    return Key::ScrollUp;
                if (number == '6')
                    return Key::ScrollDown;
                continue;
            }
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
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return static_cast<Key>(static_cast<int>(Key::Digit1) + (c - '1'));
        case '0':
            return Key::Digit0;
        case '\t':
            return Key::ChannelPage;
        case 's':
        case 'S':
            return Key::Solo;
        case '!':
            return Key::UnmuteAll;
        case 'v':
        case 'V':
            return Key::PatternView;
        case 'm':
        case 'M':
            return Key::Meters;
        case 'i':
        case 'I':
            return Key::SongInfo;
        case '<':
        case ',':
            return Key::ViewLeft;
        case '>':
        case '.':
            return Key::ViewRight;
        default:
            break;
        }
    }
    return Key::None;
}
