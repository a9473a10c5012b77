// The window's picture geometry, its scaling, its keys and its screenshot files.
#include "host/screenshot_file.h"
#include "host/window.h"
#include "host/window_desktop.h"
#include "host/window_scaling.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

// Checks the window's helpers as plain functions, with no window opened. PictureRectFor places the
// picture, MapAxis tells which source pixel, or blend of two neighbours, an output pixel shows,
// and ScaleFrame draws a 320x200 frame of colour numbers into a buffer, whole or just where
// ChangedBox found a difference. A Scaler goes with a buffer from one draw to the next, so a
// partial redraw follows a full one with the same Scaler. The screenshot test works on real files
// in a temporary folder.
struct RectCase {
    int Width, Height;
    Scaling Mode;
    bool Aspect;
    PictureRect Expected;
};

TEST(WindowPicture, FillsTheWindowInItsShapeOrTheLargestWholeMultiple) {
    // With the aspect flag the frame is shown at 4:3, without it at its own 8:5, so 1080 rows make
    // 1440 or 1728 columns. What is left of the window is halved for the offset, rounding down:
    // 1001x777 holds 1001x750, and 27 spare rows put it at y 13.
    const RectCase cases[] = {
        {960, 720, Scaling::Sharp, true, {0, 0, 960, 720}},
        {1920, 1080, Scaling::Sharp, true, {240, 0, 1440, 1080}},
        {1920, 1080, Scaling::Nearest, false, {96, 0, 1728, 1080}},
        {1001, 777, Scaling::Sharp, true, {0, 13, 1001, 750}},
        // 4:3 in whole rows: N rows a source row, the width 4/3 of the height.
        {1920, 1080, Scaling::Integer, true, {293, 40, 1333, 1000}},
        {1920, 1080, Scaling::Integer, false, {160, 40, 1600, 1000}},
        {1001, 777, Scaling::Integer, true, {100, 88, 800, 600}},
        {960, 720, Scaling::Integer, true, {80, 60, 800, 600}},
        {1067, 1200, Scaling::Integer, true, {0, 200, 1067, 800}}, // 5x and 6x too wide
        {300, 100, Scaling::Integer, true, {83, 0, 133, 100}},     // too small: fitted instead
    };
    for (const RectCase& c : cases) {
        const PictureRect r = PictureRectFor(c.Width, c.Height, c.Mode, c.Aspect);
        // Compared as vectors, so that a failure prints all four numbers of both rectangles.
        EXPECT_EQ((std::vector<int>{r.X, r.Y, r.W, r.H}),
                  (std::vector<int>{c.Expected.X, c.Expected.Y, c.Expected.W, c.Expected.H}))
            << c.Width << "x" << c.Height << " mode " << static_cast<int>(c.Mode);
    }
}

TEST(WindowPicture, IntegerScalingGivesEveryRowTheSameWholeNumberOfRows) {
    // Rows is the window's height divided by 200, rounded down: 777 gives 3. In these windows the
    // height sets the limit, never the width.
    const struct {
        int Width, Height, Rows;
    } cases[] = {{1920, 1080, 5}, {1001, 777, 3}, {2560, 1440, 7}, {640, 480, 2}, {3840, 2160, 10}};
    for (const auto& c : cases) {
        const PictureRect r = PictureRectFor(c.Width, c.Height, Scaling::Integer, true);
        // A wrong height ends the test here, since the row checks below divide by c.Rows and would
        // fail for every row.
        ASSERT_EQ(r.H, 200 * c.Rows) << c.Width << "x" << c.Height;
        EXPECT_LE(r.W, c.Width);
        // Half a pixel allows for rounding the width: 1000 rows want 1333.33 columns and get 1333.
        EXPECT_NEAR(r.W, r.H * 4.0 / 3.0, 0.5) << c.Width << "x" << c.Height;
        // Blending is asked for, so the zero weights below show that a whole multiple leaves
        // nothing to blend.
        const AxisMap rows = MapAxis(200, r.H, true);
        for (int i = 0; i < r.H; i++) {
            ASSERT_EQ(rows.Weight[static_cast<std::size_t>(i)], 0) << "row " << i << " blends";
            ASSERT_EQ(rows.From[static_cast<std::size_t>(i)], i / c.Rows);
        }
    }
}

// How many output pixels each source pixel covers, blends counted by their weight.
std::vector<double> Coverage(const AxisMap& m, int source) {
    std::vector<double> cover(static_cast<std::size_t>(source));
    // Weight is the next source pixel's share in 256ths: 64 gives a quarter to From + 1 and three
    // quarters to From.
    for (std::size_t i = 0; i < m.From.size(); i++) {
        const double w = m.Weight[i] / 256.0;
        cover[static_cast<std::size_t>(m.From[i])] += 1 - w;
        // At the last source pixel From + 1 lies past the end of cover, so it is touched only when
        // it has a share.
        if (w > 0)
            cover[static_cast<std::size_t>(m.From[i] + 1)] += w;
    }
    return cover;
}

// How far the edges between source pixels stray from where they belong, in output pixels.
double EdgeError(const AxisMap& m, int source, int output) {
    const std::vector<double> cover = Coverage(m, source);
    double edge = 0, worst = 0;
    // The running sum of coverage is where the edge after pixel s falls; it belongs at (s + 1) *
    // output / source. The last edge is left out: it is the picture's own end, and the shares add
    // up to the output size wherever they fall.
    for (int s = 0; s + 1 < source; s++) {
        edge += cover[static_cast<std::size_t>(s)];
        worst = std::max(worst, std::fabs(edge - (s + 1) * double(output) / source));
    }
    return worst;
}

TEST(WindowPicture, SharpScalingGivesEveryRowTheSameHeightAtAnySize) {
    for (const int output : {240, 720, 777, 1080}) {
        EXPECT_LT(EdgeError(MapAxis(200, output, true), 200, output), 0.1) << output;
        // The same measure must find nearest pixel uneven, or the small error above would prove
        // nothing.
        EXPECT_GE(EdgeError(MapAxis(200, output, false), 200, output), 0.4) << output;
    }
    // Nearest pixel at 720 rows: 3 and 4 by turns, the unevenness sharp scaling removes.
    const std::vector<double> nearest = Coverage(MapAxis(200, 720, false), 200);
    // At 3.6 output rows a source row the first two edges belong at 3.6 and 7.2 and fall at 4 and
    // 7, which leaves 4 rows and then 3.
    EXPECT_EQ(nearest[0], 4.0);
    EXPECT_EQ(nearest[1], 3.0);
    // A whole multiple is plain repetition, blending nothing.
    const AxisMap whole = MapAxis(320, 960, true);
    for (std::size_t i = 0; i < whole.From.size(); i++) {
        EXPECT_EQ(whole.From[i], static_cast<int>(i / 3));
        EXPECT_EQ(whole.Weight[i], 0);
    }
}

TEST(WindowPicture, ScaleFrameDrawsOnlyTheRectThroughTheColourTable) {
    std::vector<byte> frame(320 * 200);
    for (std::size_t i = 0; i < frame.size(); i++)
        frame[i] = static_cast<byte>(i / 320 % 2); // rows of colour 0 and 1 by turns
    std::vector<std::uint32_t> colours(256, 0);
    colours[0] = 0xFF102030;
    colours[1] = 0xFF50A0F0;
    // The pitch counts pixels, not bytes, and is wider than the picture, so a mix-up of the two
    // would shift the rows.
    const int pitch = 700;
    // The fill value is neither of the two colours, so a pixel written outside the rectangle shows
    // up.
    std::vector<std::uint32_t> dest(static_cast<std::size_t>(pitch) * 500, 0x12345678);
    Scaler scaler;

    // Twice the frame's size: output rows 20 and 21 show source row 0, rows 22 and 23 source row
    // 1.
    const PictureRect whole{10, 20, 640, 400};
    ScaleFrame(frame.data(), colours.data(), dest.data(), pitch, whole, Scaling::Integer, scaler);
    for (int y = 0; y < 500; y++) {
        for (int x = 0; x < pitch; x++) {
            const bool inside = x >= 10 && x < 650 && y >= 20 && y < 420;
            const std::uint32_t expected =
                inside ? colours[static_cast<std::size_t>((y - 20) / 2 % 2)] : 0x12345678u;
            ASSERT_EQ(dest[static_cast<std::size_t>(y * pitch + x)], expected) << x << "," << y;
        }
    }

    // At 1.8 rows a source row, the rows between two source rows mix them channel by channel.
    const PictureRect tall{0, 0, 320, 360};
    // The same Scaler now serves another size and mode, so it has to follow a change of both
    // between calls.
    ScaleFrame(frame.data(), colours.data(), dest.data(), pitch, tall, Scaling::Sharp, scaler);
    int mixed = 0;
    for (int y = 0; y < 360; y++) {
        // Source rows are of one colour, so the first column stands for the whole row.
        const std::uint32_t p = dest[static_cast<std::size_t>(y * pitch)];
        if (p == colours[0] || p == colours[1])
            continue;
        ++mixed;
        // A blend lies between its two colours in each byte. Mixing the pixels as whole numbers
        // could carry from one channel into the next and leave that range. The top byte is 0xFF in
        // both colours and so must stay 0xFF.
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t c = p >> shift & 0xFF;
            EXPECT_GE(c, std::min(colours[0] >> shift & 0xFF, colours[1] >> shift & 0xFF));
            EXPECT_LE(c, std::max(colours[0] >> shift & 0xFF, colours[1] >> shift & 0xFF));
        }
    }
    // Without a mixed row the checks in the loop would never have run.
    EXPECT_GT(mixed, 0);
}

TEST(WindowPicture, RedrawingWhatChangedGivesTheSamePictureAsDrawingItAll) {
    std::vector<byte> before(320 * 200), after;
    for (std::size_t i = 0; i < before.size(); i++)
        before[i] = static_cast<byte>(i * 7 % 251);
    std::vector<std::uint32_t> colours(256);
    for (std::size_t i = 0; i < colours.size(); i++)
        colours[i] = static_cast<std::uint32_t>(i * 0x010305u);
    after = before;
    after[100 * 320 + 150] ^= 0xFF; // a sprite's worth of change around the middle
    after[130 * 320 + 171] ^= 0xFF;
    after[120 * 320 + 140] ^= 0xFF;
    // The box is half open: the changed columns 140 to 171 give X0 140 and X1 172, the rows 100 to
    // 130 give Y0 100 and Y1 131. Equal frames give an empty box, X0 equal to X1.
    const SourceBox box = ChangedBox(before.data(), after.data());
    EXPECT_EQ((std::vector<int>{box.X0, box.Y0, box.X1, box.Y1}),
              (std::vector<int>{140, 100, 172, 131}));
    const SourceBox none = ChangedBox(before.data(), before.data());
    EXPECT_EQ(none.X0, none.X1);

    for (const Scaling mode : {Scaling::Sharp, Scaling::Nearest, Scaling::Integer, Scaling::Crt}) {
        const PictureRect rect{3, 5, 1001, 751};
        const int pitch = 1010;
        std::vector<std::uint32_t> partly(static_cast<std::size_t>(pitch) * 760);
        // Both buffers start out as zeros, so the margins around the rectangle compare equal
        // unless a draw strays into them.
        std::vector<std::uint32_t> whole = partly;
        Scaler a, b;
        // This full draw gives the buffer and Scaler a the old picture, on which the partial draw
        // builds. Scaler b draws the new frame from nothing.
        ScaleFrame(before.data(), colours.data(), partly.data(), pitch, rect, mode, a);
        const PictureRect drawn =
            ScaleFrame(after.data(), colours.data(), partly.data(), pitch, rect, mode, a, box);
        ScaleFrame(after.data(), colours.data(), whole.data(), pitch, rect, mode, b);
        // A blended output pixel also depends on a source pixel's neighbour, so a redraw cut too
        // tightly around the box would leave old pixels at its rim.
        EXPECT_EQ(partly, whole) << static_cast<int>(mode);
        // The box is 32x31 source pixels, about 100x116 on the output, or some 11,650 pixels. The
        // limit of 15,035 leaves room for a rim but not for a full redraw.
        EXPECT_LT(drawn.W * drawn.H, rect.W * rect.H / 50) << static_cast<int>(mode);
    }
}

TEST(WindowKeys, HostKeysAndNothingElse) {
    struct KeyCase {
        int Sym;
        unsigned Mod;
        WindowKey Expected;
    };
    // Modifiers matter: Enter needs an Alt key, Ctrl takes P and M away from the window, and Shift
    // leaves P as it is but gives F12 another meaning.
    const KeyCase cases[] = {
        {SDLK_ESCAPE, 0, WindowKey::Quit},
        {SDLK_F11, 0, WindowKey::Fullscreen},
        {SDLK_RETURN, KMOD_LALT, WindowKey::Fullscreen},
        {SDLK_KP_ENTER, KMOD_RALT, WindowKey::Fullscreen},
        {SDLK_RETURN, 0, WindowKey::None},
        {SDLK_PAUSE, 0, WindowKey::Pause},
        {SDLK_p, 0, WindowKey::Pause},
        {SDLK_p, KMOD_LSHIFT, WindowKey::Pause},
        {SDLK_p, KMOD_LCTRL, WindowKey::None},
        {SDLK_F12, 0, WindowKey::Screenshot},
        {SDLK_F12, KMOD_LSHIFT, WindowKey::ScreenshotShown},
        {SDLK_F10, 0, WindowKey::Clip},
        {SDLK_F9, 0, WindowKey::NextScaling},
        {SDLK_SPACE, 0, WindowKey::Pause},
        {SDLK_m, 0, WindowKey::Mute},
        {SDLK_m, KMOD_LCTRL, WindowKey::None},
        {SDLK_q, 0, WindowKey::None},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(WindowKeyFor(c.Sym, c.Mod).Key, c.Expected) << SDL_GetKeyName(c.Sym);
}

TEST(ScreenshotFile, TakesTheFirstFreeNameAndNeverWritesOverAFile) {
    // The process number keeps test runs that share the temporary folder apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("shots-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string prefix = (dir / "demo").string();
    { std::ofstream(prefix + "-001.png") << "keep"; }
    // A link to nothing: its name is taken although a check that follows links would call it free.
    // Writing through it would create "elsewhere".
    std::filesystem::create_symlink(dir / "elsewhere", prefix + "-003.png");

    const std::vector<std::uint8_t> rgb(4 * 2 * 3, 0x80);
    std::string error;
    EXPECT_EQ(SaveNewPng(prefix, rgb.data(), 4, 2, error), prefix + "-002.png");
    EXPECT_EQ(SaveNewPng(prefix, rgb.data(), 4, 2, error), prefix + "-004.png");

    std::ifstream kept(prefix + "-001.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere")); // the link was not followed
    EXPECT_TRUE(std::filesystem::is_symlink(prefix + "-003.png"));
    // The kept file, the link and the two new pictures.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 4)
        << "no temporary left";
    std::ifstream png(prefix + "-002.png", std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(png), {});
    EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1a\n");

    // A missing folder is not created: the name comes back empty and the system's reason is in
    // error.
    EXPECT_EQ(SaveNewPng((dir / "no-such-folder" / "demo").string(), rgb.data(), 4, 2, error), "");
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

} // namespace

TEST(WindowPicture, TheScaleIsHeldToTheDesktopsUsableArea) {
    // The picture is 320 * Scale wide and Height * Scale high, and both must fit. Asked for 5 at
    // height 240, it would need 1200 rows of the 1040 there are, so 4 is the answer.
    const struct {
        int Scale, Height, UsableW, UsableH, Expected;
    } cases[] = {
        {16, 240, 1920, 1080, 4}, // 1280x960 fits, 1600x1200 does not
        {16, 200, 1920, 1050, 5}, // square pixels: 1600x1000
        {5, 240, 1920, 1040, 4},  // a panel takes 40 rows
        {3, 240, 1024, 768, 3},   // fits as asked
        {2, 240, 200, 100, 1},    // never below 1
        {7, 240, 0, 0, 7},        // the area is not known
    };
    for (const auto& c : cases)
        EXPECT_EQ(FittingScale(c.Scale, c.Height, c.UsableW, c.UsableH), c.Expected)
            << c.Scale << " in " << c.UsableW << "x" << c.UsableH;
}

// The crt look at any size: the picture's mean level stays within 10% of sharp's, for a
// flat grey, a bright picture and a random one, and where the output is large enough it
// does shade (rows and columns are not all the same).
TEST(WindowScaling, CrtKeepsTheLevel) {
    std::vector<byte> flat(320 * 200, 1), random(320 * 200);
    // A fixed seed gives the same picture on every run. The top byte is taken because the low bits
    // of such a generator repeat after a few steps.
    std::uint32_t seed = 12345;
    for (byte& b : random) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<byte>(seed >> 24);
    }
    std::vector<std::uint32_t> colours(256);
    for (std::size_t i = 0; i < colours.size(); i++)
        colours[i] = static_cast<std::uint32_t>((i * 7 % 256) | (i * 13 % 256) << 8 | i << 16);
    // The flat frame is all colour 1, which this makes a middle grey, with room to get both darker
    // and lighter.
    colours[1] = 0x808080;
    const auto mean = [](const std::vector<std::uint32_t>& px) {
        double sum = 0;
        for (std::uint32_t p : px)
            sum += (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF);
        return sum / (3.0 * static_cast<double>(px.size()));
    };
    for (const auto& [w, h] :
         {std::pair{320, 240}, {640, 480}, {960, 720}, {1440, 1080}, {1001, 751}}) {
        for (const std::vector<byte>* frame : {&flat, &random}) {
            std::vector<std::uint32_t> sharp(static_cast<std::size_t>(w) * h), crt = sharp;
            Scaler a, b;
            ScaleFrame(frame->data(), colours.data(), sharp.data(), w, {0, 0, w, h}, Scaling::Sharp,
                       a);
            ScaleFrame(frame->data(), colours.data(), crt.data(), w, {0, 0, w, h}, Scaling::Crt, b);
            EXPECT_NEAR(mean(crt) / mean(sharp), 1.0, 0.1) << w << "x" << h;
            // Only the flat frame can show shading, as neighbours in the random one differ anyway.
            if (frame == &flat && w >= 640) {
                // Compares the corner with a pixel one column right and h / 400 rows down: one row
                // at 480, two at 1080.
                EXPECT_NE(crt[0], crt[static_cast<std::size_t>(w) * (h / 400) + 1]) << w;
            }
        }
    }
    // The four modes form a ring, so pressing the key again and again comes back to the first.
    EXPECT_EQ(NextScaling(Scaling::Sharp), Scaling::Integer);
    EXPECT_EQ(NextScaling(Scaling::Integer), Scaling::Nearest);
    EXPECT_EQ(NextScaling(Scaling::Nearest), Scaling::Crt);
    EXPECT_EQ(NextScaling(Scaling::Crt), Scaling::Sharp);
}
