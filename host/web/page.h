// What the page (library_page.js) offers a program running in it: the picture, the keys and
// the sound. Pointers are into the program's memory and are read during the call only.
#pragma once

#include <cstdint>

extern "C" {
// True when the page has shown a frame of its own since the last picture it was given.
bool WebPageWantsPicture();
// Shows a 320 x 200 frame, a byte a pixel, through its palette: 256 colours of red, green
// and blue, 8 bits each.
void WebPageShowFrame(const std::uint8_t* pixels, const std::uint8_t* palette);
// Shows the 80 x 25 text screen: each cell's character as a Unicode code point and its
// colour attribute (background x 16 + foreground).
void WebPageShowText(const std::uint32_t* characters, const std::uint8_t* attributes);
// The next key pressed in the page: a BIOS key code, 0x10000 + the character for a key that
// types one, or -1 when there is none.
int WebPagePollKey();
// Opens a sound output at the card's rate and format; -1 when the page cannot play sound.
int WebPageAudioOpen(int rate, int channels, int bits);
// Queues frames behind those written before, in the ring that the output drains.
void WebPageAudioWrite(int output, const void* frames, int count);
// Sample frames the output has taken since it opened, silence included: the play position.
double WebPageAudioPlayed(int output);
// A paused output takes nothing and its play position stands still.
void WebPageAudioPause(int output, int paused);
void WebPageAudioClose(int output);
// What the person asked of the running program: 0 go on, 1 wait paused, 2 stop, 3 stop to
// run it again from another moment (a seek).
int WebPageControl();
// The program woke from a sleep: the page counts the wake-ups (tavPage.wakes).
void WebPageWoke();
// Where the run stands, at a retrace it shows: milliseconds of the PC's time.
void WebPageAt(double ms);
}
