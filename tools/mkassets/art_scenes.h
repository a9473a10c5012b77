// The demo's pictures, each drawn from nothing but code and fixed seeds.
#pragma once

#include "tools/mkassets/art_canvas.h"

Canvas DrawTitle();  // leka.tav: the logo over a sunset grid
Canvas DrawSpace();  // galzarit.tav: nebula, stars and a ringed planet
Canvas DrawBamboo(); // bambrz.tav: bamboo grove before hills at dusk
Canvas DrawCity();   // city.tav: skyline at night over water
Canvas DrawSprite(); // kakka.tav: 32x32 star emblem, centre at pixel (16, 16)
