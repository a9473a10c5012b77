/*
 * Takes the text through parsing, building and writing in turn, and stops with a message on stderr
 * at the first stage that fails.
 */
#include "tools/mkassets/song.h"

#include "music/writer.h"
#include "tools/mkassets/song_build.h"

#include <cstdio>
#include <fstream>
#include <sstream>

bool MakeSong(const std::string& textPath, const std::string& outPath) {
    std::ifstream in(textPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkassets: cannot read %s\n", textPath.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    SongText song;
    std::string error;
    SongModule module;
    // BuildSong relies on a fully checked song, so it runs only after parsing succeeds; either one
    // fills error.
    if (!ParseSongText(text.str(), song, error) || !BuildSong(song, module, error)) {
        std::fprintf(stderr, "mkassets: %s: %s\n", textPath.c_str(), error.c_str());
        return false;
    }
    if (!DSMWriteFile(module.Module, outPath.c_str())) {
        std::fprintf(stderr, "mkassets: cannot write %s\n", outPath.c_str());
        return false;
    }
    return true;
}
