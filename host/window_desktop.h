// What the window needs to know of the desktop it opens on: quiet probing of display drivers
// that are not there.
#pragma once

// Replaces the Wayland client library's message handler before SDL probes for a Wayland
// display, so that the probe's failure on a desktop without one prints nothing; the window
// says in its own words when no display is found.
void QuietWaylandProbe();
