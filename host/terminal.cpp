#include "host/terminal.h"

#include "host/terminal_cp437.h"
#include "pc/bios_keys.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr int CellBytes = Columns * Rows * 2;

volatile std::sig_atomic_t Interrupted = 0;

void OnSignal(int) {
    Interrupted = 1;
}

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The text palette's colour numbers in curses' order (blue and red, cyan and brown swap).
constexpr short CursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Palette { None, Eight, Sixteen };

struct CellStyle {
    attr_t Attr;
    short Pair;
};

class TerminalHost final : public Host {
  public:
    TerminalHost(SCREEN* screen, std::FILE* out, bool ownsOut,
                 std::array<struct sigaction, 3> oldActions)
        : Screen(screen), Out(out), OwnsOut(ownsOut), OldActions(oldActions) {
        SetUpColours();
    }

    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    ~TerminalHost() override {
        endwin();
        delscreen(Screen);
        if (OwnsOut) {
            std::fclose(Out);
        }
        for (std::size_t i = 0; i < OldActions.size(); i++) {
            sigaction(StopSignals[i], &OldActions[i], nullptr);
        }
    }

    TimeMode Mode() const override { return TimeMode::Real; }

    void Retrace() override { Draw(); }

    bool PollKey(word& key) override {
        if (Interrupted != 0) {
            key = BiosKeyEsc;
            return true;
        }
        for (;;) {
            wint_t ch = 0;
            int kind = wget_wch(stdscr, &ch);
            if (kind == ERR) {
                return false;
            }
            if (kind == KEY_CODE_YES) {
                if (ch == KEY_RESIZE) {
                    Shown = false;
                    continue;
                }
                key = FunctionKey(ch);
            } else if (ch == '\n' || ch == '\r') {
                key = BiosKeyEnter;
            } else if (ch < 0x80) {
                key = BiosKeyForAscii(static_cast<byte>(ch));
            } else {
                key = 0;
            }
            if (key != 0) {
                return true;
            }
        }
    }

  private:
    SCREEN* Screen;
    std::FILE* Out;
    bool OwnsOut;
    std::array<struct sigaction, 3> OldActions;
    Palette Colours = Palette::None;
    std::array<byte, CellBytes> Last{}; // the cells as the terminal shows them
    bool Shown = false;                 // false: Last means nothing, draw every cell

    static word FunctionKey(wint_t ch) {
        switch (ch) {
        case KEY_UP:
            return BiosKeyUp;
        case KEY_DOWN:
            return BiosKeyDown;
        case KEY_LEFT:
            return BiosKeyLeft;
        case KEY_RIGHT:
            return BiosKeyRight;
        case KEY_ENTER:
            return BiosKeyEnter;
        case KEY_BACKSPACE:
            return 0x0E08;
        default:
            break;
        }
        if (ch >= KEY_F(1) && ch <= KEY_F(10)) {
            return static_cast<word>((0x3B + (ch - KEY_F(1))) << 8);
        }
        return 0;
    }

    void SetUpColours() {
        if (!has_colors() || start_color() == ERR) {
            return;
        }
        if (COLORS >= 16 && COLOR_PAIRS > 128) {
            Colours = Palette::Sixteen;
            for (int a = 0; a < 128; a++) {
                init_pair(static_cast<short>(a + 1),
                          static_cast<short>(CursesColor[a & 7] + (a & 8)),
                          CursesColor[(a >> 4) & 7]);
            }
        } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
            Colours = Palette::Eight;
            for (int p = 1; p < 64; p++) {
                init_pair(static_cast<short>(p), CursesColor[7 - (p & 7)], CursesColor[p >> 3]);
            }
        }
    }

    // Bright foregrounds become bold where the terminal has only eight colours; the
    // attribute's top bit (blink) is not shown.
    CellStyle Style(byte attribute) const {
        int fg = attribute & 15;
        int bg = (attribute >> 4) & 7;
        switch (Colours) {
        case Palette::Sixteen:
            return {A_NORMAL, static_cast<short>((attribute & 0x7F) + 1)};
        case Palette::Eight:
            return {(fg & 8) ? A_BOLD : A_NORMAL, static_cast<short>(bg * 8 + 7 - (fg & 7))};
        case Palette::None:
            break;
        }
        attr_t attr = (fg & 8) ? A_BOLD : A_NORMAL;
        if (bg != 0) {
            attr |= A_REVERSE;
        }
        return {attr, 0};
    }

    // Shows the cells that changed since the last time, then puts the cursor back at the top
    // left, where the mode set left it.
    void Draw() {
        const byte* text = MK_FP(0xB800, 0);
        bool changed = false;
        for (int i = 0; i < CellBytes; i += 2) {
            if (Shown && text[i] == Last[i] && text[i + 1] == Last[i + 1]) {
                continue;
            }
            Last[i] = text[i];
            Last[i + 1] = text[i + 1];
            CellStyle style = Style(text[i + 1]);
            wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(text[i])), 0};
            cchar_t cell;
            setcchar(&cell, glyph, style.Attr, style.Pair, nullptr);
            mvadd_wch(i / 2 / Columns, i / 2 % Columns, &cell);
            changed = true;
        }
        if (!Shown) {
            clearok(stdscr, TRUE);
        }
        Shown = true;
        if (changed) {
            move(0, 0);
            refresh();
        }
    }
};

bool LargeEnough(int fd, int& columns, int& rows) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) {
        return true; // unknown here: curses will tell
    }
    columns = size.ws_col;
    rows = size.ws_row;
    return columns >= Columns && rows >= Rows;
}

std::string TooSmall(int columns, int rows) {
    return "the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
           "; it must be at least 80 columns by 25 rows";
}

} // namespace

std::unique_ptr<Host> OpenTerminalHost(std::string& error) {
    std::FILE* out = stdout;
    bool ownsOut = false;
    if (!isatty(STDOUT_FILENO)) {
        out = std::fopen("/dev/tty", "r+");
        if (out == nullptr) {
            error = std::string("cannot open the terminal: ") + std::strerror(errno);
            return nullptr;
        }
        ownsOut = true;
    }
    auto release = [&] {
        if (ownsOut) {
            std::fclose(out);
        }
    };
    int columns = 0;
    int rows = 0;
    if (!LargeEnough(fileno(out), columns, rows)) {
        error = TooSmall(columns, rows);
        release();
        return nullptr;
    }

    // Our handlers go in before curses starts, so that it leaves them alone.
    Interrupted = 0;
    std::array<struct sigaction, 3> oldActions{};
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < oldActions.size(); i++) {
        sigaction(StopSignals[i], &action, &oldActions[i]);
    }
    auto restoreSignals = [&] {
        for (std::size_t i = 0; i < oldActions.size(); i++) {
            sigaction(StopSignals[i], &oldActions[i], nullptr);
        }
    };

    set_escdelay(25);
    SCREEN* screen = newterm(nullptr, out, stdin);
    if (screen == nullptr) {
        const char* type = std::getenv("TERM");
        error = std::string("cannot use the terminal type '") + (type ? type : "") + "' (TERM)";
        restoreSignals();
        release();
        return nullptr;
    }
    if (COLS < Columns || LINES < Rows) {
        error = TooSmall(COLS, LINES);
        endwin();
        delscreen(screen);
        restoreSignals();
        release();
        return nullptr;
    }
    set_escdelay(25); // Esc answers at once, not after curses' default second
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    return std::make_unique<TerminalHost>(screen, out, ownsOut, oldActions);
}
