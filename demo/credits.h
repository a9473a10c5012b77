// The credits text that the demo prints at its end.
#pragma once

// Quirk: byte for byte as the original writes it: code page 437 ("ä" is 0x84), CR LF between the
// six lines and none after the last.
extern const char DemoCredits[];
