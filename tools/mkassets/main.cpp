// mkassets SONG_TEXT OUTDIR: makes the demo's data files in OUTDIR: the pictures and palette
// (leka.tav, galzarit.tav, bambrz.tav, city.tav), the sprite (kakka.tav) and the song
// (kiksa.tav, from the tracker text SONG_TEXT). The same bytes on every run.
#include "tools/mkassets/pictures.h"
#include "tools/mkassets/song.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: mkassets SONG_TEXT OUTDIR\n"
                  "Makes the demo's pictures, palette, sprite and song in OUTDIR.");
        return 0;
    }
    if (argc != 3) {
        std::fputs("usage: mkassets SONG_TEXT OUTDIR\n", stderr);
        return 2;
    }
    const std::string out = argv[2];
    if (!MakePictures(out))
        return 1;
    if (!MakeSong(argv[1], out + "/kiksa.tav"))
        return 1;
    return 0;
}
