// Renders in the format their name asks for: FLAC keeps every sample of both card formats,
// extremes included, and the name's ending chooses the format.
#include "tools/dsmplay/render_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

TEST(DsmplayRenderFile, FormatFollowsTheName) {
    struct Case {
        const char* Name;
        bool Known;
        RenderFormat Format;
    };
    // The ending counts in either case and only at the end of the path; a bare ending or a name
    // without a dot is unknown, while "-" means WAV.
    for (const Case c :
         {Case{"a.wav", true, RenderFormat::Wav}, Case{"A.FLAC", true, RenderFormat::Flac},
          Case{"dir.flac/a.ogg", true, RenderFormat::OggVorbis}, Case{"-", true, RenderFormat::Wav},
          Case{".flac", false, RenderFormat::Wav}, Case{"a.mp3", false, RenderFormat::Wav},
          Case{"flac", false, RenderFormat::Wav}}) {
        // Starts as OggVorbis so that a WAV or FLAC answer must have been set by the call.
        RenderFormat f = RenderFormat::OggVorbis;
        EXPECT_EQ(FormatOfName(c.Name, f), c.Known) << c.Name;
        if (c.Known) {
            EXPECT_EQ(f, c.Format) << c.Name;
        }
    }
}

TEST(DsmplayRenderFile, FlacKeepsEverySample) {
    struct Case {
        AudioFormat Format;
        std::vector<byte> Frames;
        std::vector<std::int16_t> Decoded; // as libsndfile reads it back, 16-bit
    };
    const Case cases[] = {
        // 8-bit unsigned mono: the extremes and the middle.
        {{8000, 1, 8}, {0x00, 0x01, 0x7F, 0x80, 0x81, 0xFF}, {-32768, -32512, -256, 0, 256, 32512}},
        // 16-bit little-endian stereo: -32768, 32767, -1, 1.
        {{44100, 2, 16}, {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x01, 0x00}, {-32768, 32767, -1, 1}},
    };
    const std::string path =
        ::testing::TempDir() + "dsmplay_render_file_" + std::to_string(getpid()) + ".flac";
    for (const Case& c : cases) {
        RenderFile out;
        std::string error;
        ASSERT_TRUE(RenderFileOpen(out, path, c.Format, SoundTags{}, error)) << error;
        const auto frames = static_cast<std::uint32_t>(c.Decoded.size() / c.Format.Channels);
        RenderFileWrite(out, c.Frames.data(), frames);
        ASSERT_TRUE(RenderFileClose(out, error)) << error;

        SF_INFO info{};
        SNDFILE* in = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(in, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.samplerate, static_cast<int>(c.Format.Rate));
        EXPECT_EQ(info.channels, c.Format.Channels);
        EXPECT_EQ(info.format,
                  SF_FORMAT_FLAC | (c.Format.Bits == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16));
        std::vector<std::int16_t> got(c.Decoded.size() + 4);
        got.resize(static_cast<std::size_t>(
            sf_read_short(in, got.data(), static_cast<sf_count_t>(got.size()))));
        sf_close(in);
        EXPECT_EQ(got, c.Decoded);
    }
    std::remove(path.c_str());
}

TEST(DsmplayRenderFile, FlacAndOggCarryTheTitleAndTheEncoder) {
    // The tags as the file holds them, in its Vorbis comments: KEY=value, the key in any case.
    // libsndfile names the program that wrote the file SOFTWARE (its own name goes to Ogg's
    // ENCODER).
    for (const char* ending : {".flac", ".ogg"}) {
        const std::string path =
            ::testing::TempDir() + "dsmplay_render_tags_" + std::to_string(getpid()) + ending;
        RenderFile out;
        std::string error;
        SoundTags tags;
        tags.Title = "kiksa.tav";
        ASSERT_TRUE(RenderFileOpen(out, path, AudioFormat{44100, 2, 16}, tags, error)) << error;
        const std::vector<byte> frames(4 * 4410, 0);
        RenderFileWrite(out, frames.data(), 4410);
        ASSERT_TRUE(RenderFileClose(out, error)) << error;
        std::string bytes;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char chunk[4096];
            for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
                bytes.append(chunk, got);
            std::fclose(f);
        }
        std::remove(path.c_str());
        for (char& c : bytes)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(bytes.find("TITLE=KIKSA.TAV"), std::string::npos) << ending;
        EXPECT_NE(bytes.find("SOFTWARE=DSMPLAY " TAV_VERSION), std::string::npos) << ending;
    }
}
