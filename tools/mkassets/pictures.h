// The demo's pictures, palette and sprite, drawn by code.
#pragma once

#include <string>

// Writes leka.tav (title picture and the palette of the whole demo), galzarit.tav,
// bambrz.tav, city.tav and kakka.tav into outDir. Prints what failed and returns false.
bool MakePictures(const std::string& outDir);
