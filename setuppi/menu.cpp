/*
 * Draws a centred menu of up to eight items and lets the arrow keys move its bar until Enter or
 * Esc. DoMenu draws the whole menu again before each key, and DrawMenu works out size and position
 * afresh each time. Menu.Option carries the choice in and out: Enter returns 0 and keeps the new
 * one, Esc returns 1 and restores the one at entry.
 */
#include "setuppi/menu.h"

#include "setuppi/text.h"

namespace {

constexpr std::int16_t KeyUp = 0x4800;
constexpr std::int16_t KeyDown = 0x5000;
constexpr std::int16_t KeyEnter = 13;
constexpr std::int16_t KeyEsc = 27;

constexpr byte MenuColor = 0x1F;
constexpr byte BarColor = 0x71;

std::int16_t Half(int Value) {
    return static_cast<std::int16_t>(Value / 2);
}

} // namespace

void DrawMenu(const TMenu& Menu) {
    std::int16_t Width = StrLen(Menu.Title);
    std::int16_t Height = 0;
    for (std::int16_t I = 0; I < 8 && Menu.Items[I] != nullptr; I++) {
        std::int16_t J = StrLen(Menu.Items[I]);
        if (J > Width) {
            Width = J;
        }
        Height++;
    }
    // The frame is counted in both sizes: a widest text of 20 and 5 items give 26 by 7, placed at
    // column 27, row 9.
    Width = static_cast<std::int16_t>(Width + 6);
    Height = static_cast<std::int16_t>(Height + 2);
    std::int16_t X = Half(80 - Width);
    std::int16_t Y = Half(25 - Height);

    DrawBox(X, Y, static_cast<std::int16_t>(X + Width - 1),
            static_cast<std::int16_t>(Y + Height - 1), SingleFrame, MenuColor);
    DrawText(static_cast<std::int16_t>(X + Half(Width - StrLen(Menu.Title))), Y, Menu.Title,
             MenuColor);
    for (std::int16_t I = 0; I < 8 && Menu.Items[I] != nullptr; I++) {
        auto Row = static_cast<std::int16_t>(Y + 1 + I);
        auto Column = static_cast<std::int16_t>(X + Half(Width - StrLen(Menu.Items[I])));
        if (I == Menu.Option) {
            // The bar spans the row inside the frame and must come before the text, which it would
            // otherwise blank.
            DrawRect(static_cast<std::int16_t>(X + 1), Row,
                     static_cast<std::int16_t>(X + Width - 2), Row, ' ', BarColor);
            DrawText(Column, Row, Menu.Items[I], BarColor);
        } else {
            DrawText(Column, Row, Menu.Items[I], MenuColor);
        }
    }
}

std::int16_t DoMenu(TMenu& Menu) {
    const std::int16_t Entry = Menu.Option;
    std::int16_t Key = 0;
    while (Key != KeyEsc && Key != KeyEnter) {
        WaitVR();
        DrawMenu(Menu);
        Key = ReadKey();
        if (Key == KeyUp && Menu.Option > 0) {
            Menu.Option--;
        }
        // Testing against 7 first keeps the look at the next item within the eight entries.
        if (Key == KeyDown && Menu.Option < 7 && Menu.Items[Menu.Option + 1] != nullptr) {
            Menu.Option++;
        }
    }
    if (Key == KeyEsc) {
        // Quirk: the choice goes back, but the bar stays drawn where it stood until the menu
        // is drawn again.
        Menu.Option = Entry;
        return 1;
    }
    return 0;
}
