// Shift+F12: the picture as the window shows it, scaled and at the window's size, saved beside
// the 320x200 screenshots.
#pragma once

struct SDL_Window;

// Writes what the window shows as demo-shown-NNN.png in the current folder (the first free
// name) and says where on standard error, or why not.
void SaveShownPicture(SDL_Window* window);
