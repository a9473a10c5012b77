// What the page (library_page.js) offers a program running in it: the picture, the keys and
// the sound. Pointers are into the program's memory and are read during the call only.
#pragma once

#include <cstdint>

// The codes that pass between the program and the page's script. host/web/join_page.js
// writes these enums and constants into the script as they stand here, so each is defined
// once: give every value as NAME = NUMBER.

// What the person asked of the running program, as WebPageControl tells it.
enum class PageControl : int {
    Go = 0,    // go on
    Pause = 1, // wait paused
    Stop = 2,  // stop
    Seek = 3,  // stop, to be run again from another moment (a seek)
};
// The program that WebRun runs.
enum class PageProgram : int { Demo = 0, Setup = 1 };
// WebPagePollKey gives a key that types a character as PageTypedKey + the character.
constexpr int PageTypedKey = 0x10000;

extern "C" {
// True when the page has shown a frame of its own since the last picture it was given.
bool WebPageWantsPicture();
// Shows a 320 x 200 frame, a byte a pixel, through its palette: 256 colours of red, green
// and blue, 8 bits each.
void WebPageShowFrame(const std::uint8_t* pixels, const std::uint8_t* palette);
// Shows the 80 x 25 text screen: each cell's character as a Unicode code point and its
// colour attribute (background x 16 + foreground).
void WebPageShowText(const std::uint32_t* characters, const std::uint8_t* attributes);
// The next key pressed in the page: a BIOS key code, PageTypedKey + the character for a key
// that types one, or -1 when there is none.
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
// What the person asked of the running program.
PageControl WebPageControl();
// The program sleeps for ms, the page's turn, or until the person asks something of the run
// (a pause, a stop, a seek, a key for setup), whichever comes first; the page counts the
// wake-ups (tavPage.wakes).
void WebPageSleep(unsigned ms);
// Where the run stands, at a retrace it shows: milliseconds of the PC's time.
void WebPageAt(double ms);
}
