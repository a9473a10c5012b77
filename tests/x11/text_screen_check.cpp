// text_screen_check: compares a window that shows the colour text screen, as the X server has
// it, with a terminal's screen, cell by cell.
//   text_screen_check WINDOW SCREEN.txt
// WINDOW is the window's id; SCREEN.txt holds the terminal's 25 lines of 80 characters in
// UTF-8 (tmux capture-pane -p; lines may be cut short of their trailing blanks). The window
// must show the picture at twice 640 x 400 across (1280 pixels), so that each pixel of a
// glyph is a whole block of the window's: the tool reads the middle of each, for each cell
// finds the code page 437 character of the terminal's cell, and checks that the glyph's set
// pixels have one of the 16 text colours and its clear pixels one. Prints the attributes it
// found (one line of 80 hexadecimal bytes per row, a full stop for a colour the cell does not
// show, as the foreground of a blank) and each cell that differs; status 0 when
// none does, 1 when one does, 2 when the window or the file cannot be read.
#include "host/portable/terminal_cp437.h"
#include "host/portable/text_font.h"
#include "host/portable/text_rgb.h"
#include "host/window_scaling.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The UTF-8 line as code points.
std::u32string Decode(const std::string& line) {
    std::u32string out;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < line.size(); k++)
            cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// The text colour of an RGB pixel, -1 for none.
int TextColourOf(unsigned long pixel) {
    for (int c = 0; c < 16; c++) {
        std::uint8_t rgb[3];
        TextColourRgb(c, rgb);
        const unsigned long want =
            (static_cast<unsigned long>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2];
        if ((pixel & 0xFFFFFF) == want)
            return c;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: text_screen_check WINDOW SCREEN.txt\n");
        return 2;
    }
    std::map<char32_t, byte> codeOf;
    for (int c = 255; c >= 1; c--)
        codeOf[Cp437ToUnicode(static_cast<byte>(c))] = static_cast<byte>(c);
    codeOf[U' '] = 0x20;
    std::ifstream file(argv[2]);
    std::vector<std::u32string> rows;
    for (std::string line; std::getline(file, line);)
        rows.push_back(Decode(line));
    if (rows.size() < 25) {
        std::fprintf(stderr, "text_screen_check: %s holds %zu lines, not 25\n", argv[2],
                     rows.size());
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "text_screen_check: no display\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XWindowAttributes a;
    if (XGetWindowAttributes(display, window, &a) == 0) {
        std::fprintf(stderr, "text_screen_check: no window %s\n", argv[1]);
        return 2;
    }
    // X reads back only what lies on the screen; past its edge XGetImage fails with BadMatch.
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(display, window, a.root, 0, 0, &left, &top, &child);
    XWindowAttributes root;
    XGetWindowAttributes(display, a.root, &root);
    if (left < 0 || top < 0 || left + a.width > root.width || top + a.height > root.height) {
        std::printf("differs: the window (%dx%d at %d,%d) is not wholly on the %dx%d screen\n",
                    a.width, a.height, left, top, root.width, root.height);
        return 2;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "text_screen_check: cannot read the window\n");
        return 2;
    }
    const PictureRect r = PictureRectFor(a.width, a.height, Scaling::Sharp, true);
    if (r.W != 2 * TextPixelWidth) {
        std::fprintf(stderr, "text_screen_check: the picture is %dx%d, not 1280 wide\n", r.W, r.H);
        return 2;
    }
    int differing = 0;
    for (int row = 0; row < 25; row++) {
        std::string attributes;
        for (int column = 0; column < 80; column++) {
            const char32_t ch =
                column < static_cast<int>(rows[row].size()) ? rows[row][column] : U' ';
            const auto found = codeOf.find(ch);
            const byte code = found != codeOf.end() ? found->second : 0;
            const byte* glyph = TextGlyph(code);
            int fore = -2, back = -2;
            bool same = found != codeOf.end();
            for (int y = 0; y < 8 && same; y++) {
                for (int x = 0; x < 8 && same; x++) {
                    const double sx = column * 8 + x + 0.5;
                    const double sy = row * 16 + y * 2 + 1.0;
                    const int wx = r.X + static_cast<int>(sx * r.W / TextPixelWidth);
                    const int wy = r.Y + static_cast<int>(sy * r.H / TextPixelHeight);
                    const int colour = TextColourOf(XGetPixel(image, wx, wy));
                    int& want = glyph[y] & (0x80 >> x) ? fore : back;
                    if (colour < 0 || (want != -2 && want != colour))
                        same = false;
                    want = colour;
                }
            }
            // A colour the glyph does not show (the foreground of a blank) is a full stop.
            const char* digits = "0123456789ABCDEF";
            attributes += same && back >= 0 ? digits[back] : '.';
            attributes += same && fore >= 0 ? digits[fore] : '.';
            if (!same) {
                std::printf("differs: column %d, row %d (the terminal shows U+%04X)\n", column, row,
                            static_cast<unsigned>(ch));
                differing++;
            }
        }
        std::printf("%s\n", attributes.c_str());
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return differing == 0 ? 0 : 1;
}
