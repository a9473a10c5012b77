#include "host/terminal.h"

#include "host/portable/command_names.h"
#include "host/portable/terminal_cp437.h"
#include "pc/bios_keys.h"
#include "process/stop_signals.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr int CellBytes = Columns * Rows * 2;

// The text palette's colour numbers in curses' order (blue and red, cyan and brown swap).
constexpr short CursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Palette { None, Eight, Sixteen };

// How light each of the 16 text colours looks (their luma, 0 to 255), for terminals without
// colour.
constexpr int Lightness[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                               85, 104, 185, 204, 136, 155, 235, 255};

struct CellStyle {
    attr_t Attr;
    short Pair;
};

// A terminal of 24 rows shows the screen without its spare row, where there is one.
int MinimumRows(int spareRow) {
    return spareRow >= 0 ? Rows - 1 : Rows;
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string NeededText(int spareRow) {
    return "80 columns by " + std::to_string(MinimumRows(spareRow)) + " rows";
}

// How a character of the text screen is shown: as a wide character, or when that is 0 as
// a curses character of the terminal's own.
struct Glyph {
    wchar_t Wide;
    chtype StandIn;
};

class TerminalHost final : public Host {
  public:
    TerminalHost(SCREEN* screen, std::FILE* out, bool ownsOut, int spareRow)
        : Screen(screen), Out(out), OwnsOut(ownsOut), SpareRow(spareRow) {
        SetUpColours();
        SetUpGlyphs();
        ResumeOutputOnStop(fileno(out));
        const char* enter = tigetstr("smcup");
        AlternateScreen = enter != nullptr && enter != reinterpret_cast<char*>(-1) && *enter != 0;
    }

    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    ~TerminalHost() override {
        endwin();
        // Without an alternate screen the menus stay on the terminal and the cursor is on its
        // last row, the status line: what is printed next starts on a line of its own.
        if (!AlternateScreen) {
            std::fputc('\n', Out);
            std::fflush(Out);
        }
        delscreen(Screen);
        ResumeOutputOnStop(-1);
        if (OwnsOut) {
            std::fclose(Out);
        }
    }

    TimeMode Mode() const override { return TimeMode::Real; }

    void Retrace() override { Draw(); }

    bool PollKey(word& key) override {
        if (StopSignal() != 0) {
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
                    Told = false;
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
            // Keys typed while the screen cannot be shown would act unseen.
            if (key != 0 && !TooSmall()) {
                return true;
            }
        }
    }

  private:
    SCREEN* Screen;
    std::FILE* Out;
    bool OwnsOut;
    int SpareRow;
    bool AlternateScreen = false; // the terminal gives the screen back as it was at the end
    int Left = 0, Top = 0;        // where the text screen starts: centred on a larger terminal
    Palette Colours = Palette::None;
    std::array<Glyph, 256> Glyphs{};
    std::array<byte, CellBytes> Last{}; // the cells as the terminal shows them
    bool Shown = false;                 // false: Last means nothing, draw every cell
    bool Told = false;                  // the terminal shows the message that it is too small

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

    // Each character as itself where the locale can show it; otherwise the terminal's own
    // line drawing for lines, shades and blocks (curses' alternate character set, which works
    // in any locale), or a plain stand-in such as "a" for "ä".
    void SetUpGlyphs() {
        for (int c = 0; c < 256; c++) {
            const auto wide = static_cast<wchar_t>(Cp437ToUnicode(static_cast<byte>(c)));
            if (wcwidth(wide) == 1) {
                Glyphs[c] = {wide, 0};
            } else {
                Glyphs[c] = {0, StandIn(static_cast<byte>(c))};
            }
        }
    }

    static chtype StandIn(byte c) {
        switch (Cp437Lines(c)) {
        case 0:
            break;
        case LineUp | LineDown:
            return ACS_VLINE;
        case LineLeft | LineRight:
            return ACS_HLINE;
        case LineDown | LineRight:
            return ACS_ULCORNER;
        case LineDown | LineLeft:
            return ACS_URCORNER;
        case LineUp | LineRight:
            return ACS_LLCORNER;
        case LineUp | LineLeft:
            return ACS_LRCORNER;
        case LineUp | LineDown | LineRight:
            return ACS_LTEE;
        case LineUp | LineDown | LineLeft:
            return ACS_RTEE;
        case LineLeft | LineRight | LineDown:
            return ACS_TTEE;
        case LineLeft | LineRight | LineUp:
            return ACS_BTEE;
        default:
            return ACS_PLUS;
        }
        if (c >= 0xB0 && c <= 0xB2) {
            return ACS_CKBOARD;
        }
        if (c >= 0xDB && c <= 0xDF) {
            return ACS_BLOCK;
        }
        return static_cast<byte>(Cp437Fallback(c));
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

    // Bright foregrounds become bold where the terminal has eight colours or none; the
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
        // Without colour, light text on a dark ground stays as the terminal shows text, and
        // dark text on a light ground (the menu bar) is shown in reverse: the bar stands out
        // from the box around it.
        attr_t attr = (fg & 8) ? A_BOLD : A_NORMAL;
        if (Lightness[bg] > Lightness[fg]) {
            attr |= A_REVERSE;
        }
        return {attr, 0};
    }

    bool TooSmall() const { return COLS < Columns || LINES < MinimumRows(SpareRow); }

    // The terminal's row for a row of the text screen, or -1 when a terminal of 24 rows
    // leaves it out.
    int TerminalRow(int y) const {
        if (LINES >= Rows || SpareRow < 0 || y < SpareRow) {
            return Top + y;
        }
        return y == SpareRow ? -1 : y - 1;
    }

    // Centres the text screen in the terminal; a change draws everything anew.
    void Place() {
        const int left = COLS > Columns ? (COLS - Columns) / 2 : 0;
        const int top = LINES > Rows ? (LINES - Rows) / 2 : 0;
        if (left != Left || top != Top) {
            Left = left;
            Top = top;
            Shown = false;
        }
    }

    // Shows the cells that changed since the last time, then puts the cursor back at the text
    // screen's top left, where the mode set left it. A terminal made too small shows one line
    // saying so until it is large enough again.
    void Draw() {
        if (TooSmall()) {
            if (!Told) {
                const std::string message = "Make the terminal at least " + NeededText(SpareRow) +
                                            " (it is " + SizeText(COLS, LINES) + ").";
                erase();
                mvaddstr(0, 0, message.c_str()); // wraps where the terminal is narrower
                refresh();
                Told = true;
                Shown = false;
            }
            return;
        }
        Told = false;
        Place();
        if (!Shown) {
            erase();
        }
        const byte* text = MK_FP(0xB800, 0);
        bool changed = false;
        for (int i = 0; i < CellBytes; i += 2) {
            if (Shown && text[i] == Last[i] && text[i + 1] == Last[i + 1]) {
                continue;
            }
            Last[i] = text[i];
            Last[i + 1] = text[i + 1];
            const int y = TerminalRow(i / 2 / Columns);
            const int x = Left + i / 2 % Columns;
            if (y < 0) {
                continue;
            }
            const CellStyle style = Style(text[i + 1]);
            const Glyph& glyph = Glyphs[text[i]];
            if (glyph.Wide != 0) {
                const wchar_t wide[2] = {glyph.Wide, 0};
                cchar_t cell;
                setcchar(&cell, wide, style.Attr, style.Pair, nullptr);
                mvadd_wch(y, x, &cell);
            } else {
                mvaddch(y, x, glyph.StandIn | style.Attr | COLOR_PAIR(style.Pair));
            }
            changed = true;
        }
        if (!Shown) {
            clearok(stdscr, TRUE);
        }
        Shown = true;
        if (changed) {
            move(Top, Left);
            refresh();
        }
    }
};

bool LargeEnough(int fd, int spareRow, int& width, int& height) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) {
        return true; // unknown here: curses will tell
    }
    width = size.ws_col;
    height = size.ws_row;
    return width >= Columns && height >= MinimumRows(spareRow);
}

std::string TooSmallError(int width, int height, int spareRow) {
    return "the terminal is " + SizeText(width, height) + "; it must be at least " +
           NeededText(spareRow);
}

// Whether the terminal named by TERM can place the cursor, which drawing a screen needs;
// asked before curses starts, so that a terminal that cannot is left untouched.
bool CanMoveCursor(int fd, std::string& error) {
    const char* type = std::getenv("TERM");
    const std::string name = type != nullptr ? type : "";
    int result = 0;
    if (setupterm(nullptr, fd, &result) != OK) {
        error = "cannot use the terminal type '" + name + "' (TERM)";
        return false;
    }
    char* move = tigetstr("cup");
    const bool can = move != nullptr && move != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!can) {
        error = "the terminal type '" + name + "' (TERM) cannot move the cursor; run " +
                SetupCommand() + " in a full-screen terminal, or pipe its keys in (see " +
                SetupCommand() + " --help)";
    }
    return can;
}

// Ctrl+S would stop the terminal's output, and every write with it until Ctrl+Q, a stop
// signal's answer too; curses keeps the mode as its own from here, and endwin gives the
// shell's back.
void FlowControlOff(int fd) {
    termios modes{};
    if (tcgetattr(fd, &modes) != 0)
        return;
    modes.c_iflag &= static_cast<tcflag_t>(~IXON);
    if (tcsetattr(fd, TCSANOW, &modes) == 0)
        def_prog_mode();
}

} // namespace

std::unique_ptr<Host> OpenTerminalHost(int spareRow, std::string& error) {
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
    int width = 0;
    int height = 0;
    if (!LargeEnough(fileno(out), spareRow, width, height)) {
        error = TooSmallError(width, height, spareRow);
        release();
        return nullptr;
    }

    if (!CanMoveCursor(fileno(out), error)) {
        release();
        return nullptr;
    }

    // Our handlers go in before curses starts, so that it leaves them alone.
    CatchStopSignals();

    set_escdelay(25);
    SCREEN* screen = newterm(nullptr, out, stdin);
    if (screen == nullptr) {
        const char* type = std::getenv("TERM");
        error = std::string("cannot use the terminal type '") + (type ? type : "") + "' (TERM)";
        release();
        return nullptr;
    }
    if (COLS < Columns || LINES < MinimumRows(spareRow)) {
        error = TooSmallError(COLS, LINES, spareRow);
        endwin();
        delscreen(screen);
        release();
        return nullptr;
    }
    set_escdelay(25); // Esc answers at once, not after curses' default second
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    FlowControlOff(fileno(out));
    return std::make_unique<TerminalHost>(screen, out, ownsOut, spareRow);
}
