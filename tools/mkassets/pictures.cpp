/*
 * Draws each picture in turn and writes it with the same full palette, so every file carries its
 * own copy of the colour table.
 */
#include "tools/mkassets/pictures.h"

#include "tools/mkassets/art_scenes.h"
#include "tools/mkassets/pcx.h"

bool MakePictures(const std::string& outDir) {
    const Palette Pal = DemoPalette();
    struct Item {
        const char* Name;
        Canvas (*Draw)();
    };
    const Item Items[] = {{"leka.tav", DrawTitle},
                          {"galzarit.tav", DrawSpace},
                          {"bambrz.tav", DrawBamboo},
                          {"city.tav", DrawCity},
                          {"kakka.tav", DrawSprite}};
    for (const Item& It : Items) {
        const Canvas c = It.Draw();
        // WritePcx has already printed the reason; files written before the failure stay in
        // outDir, and later pictures are not drawn.
        if (!WritePcx(outDir + "/" + It.Name, c.W, c.H, c.Px, Pal))
            return false;
    }
    return true;
}
