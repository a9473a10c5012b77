/*
 * Tests three separate pieces of sound output: a ring of bytes, a virtual device whose play
 * position is worked out from the PC's clock, and a WAV writer. The ring is filled and emptied
 * across its end to check byte order and short counts. The device moves on only as PcIdleUntil
 * moves the clock, and passes what it is given to a callback. A WAV goes through WavOpen and
 * WavWrite, then WavClose or WavAbandon, and the tests read the target back from disk to see what
 * each step left there.
 */
#include "host/sound/ring.h"
#include "host/sound/wav.h"
#include "host/virtual/audio_virtual.h"
#include "tests/support/dsm_bytes.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

// The bytes are numbered from 1, so the final read shows both their order and which ones were
// refused.
TEST(ByteRing, WrapsAroundAndNeverTakesMoreThanFits) {
    ByteRing ring(10);
    std::vector<std::uint8_t> in(7), out(10);
    std::iota(in.begin(), in.end(), 1);
    EXPECT_EQ(ring.Write(in.data(), 7), 7u);
    EXPECT_EQ(ring.Read(out.data(), 5), 5u);
    EXPECT_EQ(ring.Write(in.data(), 7), 7u); // crosses the end of the buffer
    // Nine bytes are waiting, so only the first of these seven goes in: the lone 1 at the end of
    // the expected output.
    EXPECT_EQ(ring.Write(in.data(), 7), 1u); // full at 10
    EXPECT_EQ(ring.Read(out.data(), 10), 10u);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{6, 7, 1, 2, 3, 4, 5, 6, 7, 1}));
    // An empty ring gives a count of 0.
    EXPECT_EQ(ring.Read(out.data(), 10), 0u);
}

TEST(VirtualAudio, PlayPositionFollowsThePcClockFromOpening) {
    TestHost machine;
    PcPowerOn(machine);
    // Half a second passes before the device opens; a position counted from power-on would then be
    // 11,025 and not 0.
    PcIdleUntil(PitHz / 2);
    std::vector<std::uint32_t> heard;
    auto out = OpenVirtualAudio(AudioFormat{22050, 2, 8},
                                [&](const AudioFormat& f, const void*, std::uint32_t n) {
                                    // The callback is told the format the device was opened with,
                                    // and a count in frames, not bytes.
                                    EXPECT_EQ(f.Rate, 22050u);
                                    heard.push_back(n);
                                });
    EXPECT_EQ(out->FramesPlayed(), 0u);
    PcIdleUntil(PitHz / 2 + PitHz);
    EXPECT_EQ(out->FramesPlayed(), 22050u);
    PcIdleUntil(PitHz / 2 + PitHz * 7 / 3);
    // Part of a frame does not count as played, so the expected position is 51,449.
    EXPECT_EQ(out->FramesPlayed(), Ticks{PitHz} * 7 / 3 * 22050 / PitHz); // 51,449.99 frames
    // Eight bytes serve both writes: 4 frames of two channels here, 8 frames of one channel below.
    const std::uint8_t frames[8] = {};
    out->Write(frames, 4);
    EXPECT_EQ(heard, std::vector<std::uint32_t>{4});
    OpenVirtualAudio(AudioFormat{8000, 1, 8}, nullptr)->Write(frames, 8); // dropped
}

// Builds the value from its highest byte down, for fields of 1 to 4 bytes: 44 AC 00 00 gives
// 0xAC44, which is 44100. The caller makes sure the bytes exist.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

TEST(Wav, HeaderIsFixedUpAtClose) {
    struct Case {
        AudioFormat Format;
        std::uint32_t FrameBytes;
    };
    const std::string path = ::testing::TempDir() + "host_audio_test.wav";
    for (Case c : {Case{{44100, 2, 16}, 4}, {{8000, 1, 8}, 1}, {{22050, 2, 8}, 2}}) {
        WavWriter w;
        std::string error;
        ASSERT_TRUE(WavOpen(w, path, c.Format, error)) << error;
        const std::vector<std::uint8_t> frames(10 * c.FrameBytes, 0x5A);
        // Two writes of different length, so the sizes in the header have to be the sum of both,
        // 13 frames.
        WavWrite(w, frames.data(), 10);
        WavWrite(w, frames.data(), 3);
        ASSERT_TRUE(WavClose(w, error)) << error;
        const std::vector<std::uint8_t> b = FileBytes(path);
        // 13 frames of one byte leave odd data: a pad byte follows, which the RIFF size counts.
        const std::uint32_t data = 13 * c.FrameBytes;
        const std::uint32_t pad = data % 2;
        ASSERT_EQ(b.size(), 44 + data + pad);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        // The RIFF size leaves out the first 8 bytes of the file. For 13 bytes of data it is 36 +
        // 13 + 1 = 50, in a file of 58.
        EXPECT_EQ(Le(b, 4, 4), 36 + data + pad);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Le(b, 20, 2), 1u);
        EXPECT_EQ(Le(b, 22, 2), c.Format.Channels);
        EXPECT_EQ(Le(b, 24, 4), c.Format.Rate);
        EXPECT_EQ(Le(b, 28, 4), c.Format.Rate * c.FrameBytes);
        EXPECT_EQ(Le(b, 32, 2), c.FrameBytes);
        EXPECT_EQ(Le(b, 34, 2), c.Format.Bits);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        // The data size, unlike the RIFF size, leaves the pad byte out.
        EXPECT_EQ(Le(b, 40, 4), data);
        // The last sample byte sits right before any pad, so this fails if the padding overwrote
        // sound.
        EXPECT_EQ(b[44 + data - 1], 0x5A);
        if (pad != 0) {
            EXPECT_EQ(b.back(), 0);
        }
    }
    std::remove(path.c_str());
}

TEST(Wav, FailuresAreReportedWithTheirReason) {
    WavWriter w;
    std::string error;
    EXPECT_FALSE(WavOpen(w, "/nonexistent-folder/x.wav", AudioFormat{8000, 1, 8}, error));
    EXPECT_EQ(error, "cannot create /nonexistent-folder/x.wav: No such file or directory");
    // The device exists and can be written to, but it is refused at opening because a WAV has to
    // be a regular file.
    EXPECT_FALSE(WavOpen(w, "/dev/full", AudioFormat{8000, 1, 8}, error));
    EXPECT_EQ(error, "cannot create /dev/full: not a regular file");
    const std::vector<std::uint8_t> frames(1 << 16);

    const std::string path = ::testing::TempDir() + "host_audio_huge.wav";
    ASSERT_TRUE(WavOpen(w, path, AudioFormat{8000, 1, 8}, error));
    // The RIFF size is a 32-bit field holding 36 more than the data, so there is room for 5 more
    // bytes, and the 10 written next pass the limit.
    w.DataBytes = 0xFFFFFFFFull - 36 - 5; // as if nearly 4 GiB had been written
    WavWrite(w, frames.data(), 10);
    // WavWrite gives no result here; the overflow comes out at WavClose, which also leaves no file
    // under the target's name.
    EXPECT_FALSE(WavClose(w, error));
    EXPECT_EQ(error, "the WAV would pass 4 GiB");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The old file stays as it was until a render is complete; an abandoned or failed one leaves
// nothing behind.
TEST(Wav, TargetIsReplacedOnlyWhenComplete) {
    const std::filesystem::path dir = ::testing::TempDir() + "host_audio_replace";
    // Leftovers of an earlier run would upset the counts of directory entries below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    const std::string path = (dir / "out.wav").string();
    {
        // The inner block closes the stream, so "old" is on disk before WavOpen looks at the file.
        std::ofstream old(path, std::ios::binary);
        old << "old";
    }
    const std::vector<std::uint8_t> frames(4000, 0x11);
    WavWriter w;
    std::string error;
    ASSERT_TRUE(WavOpen(w, path, AudioFormat{8000, 1, 8}, error)) << error;
    WavWrite(w, frames.data(), 4000);
    // All the frames have been written by now, yet the target still holds its old bytes.
    EXPECT_EQ(FileBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    WavAbandon(w);
    EXPECT_EQ(FileBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // One entry means that abandoning left no partial file beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    // The same writer opens again after being abandoned, with nothing to reset by hand.
    ASSERT_TRUE(WavOpen(w, path, AudioFormat{8000, 1, 8}, error)) << error;
    WavWrite(w, frames.data(), 4000);
    ASSERT_TRUE(WavClose(w, error)) << error;
    EXPECT_EQ(FileBytes(path).size(), 44u + 4000u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

// A WAV is a file like any other the programs replace: written through a symbolic link it
// replaces the file the link leads to and the link stays; a file its owner made read-only is
// refused and stays; a replaced file keeps its permissions.
TEST(Wav, LinksReadOnlyFilesAndPermissionsAreRespected) {
    namespace fs = std::filesystem;
    const fs::path dir = ::testing::TempDir() + "host_audio_links";
    fs::remove_all(dir);
    fs::create_directory(dir);
    const std::vector<std::uint8_t> frames(100, 0x22);
    WavWriter w;
    std::string error;
    {
        std::ofstream real(dir / "real.wav", std::ios::binary);
        real << "old";
    }
    fs::permissions(dir / "real.wav", fs::perms(0600));
    // The link's target is relative to the link's own folder, so it leads to the real.wav next to
    // it.
    fs::create_symlink("real.wav", dir / "link.wav");
    ASSERT_TRUE(WavOpen(w, (dir / "link.wav").string(), AudioFormat{8000, 1, 8}, error)) << error;
    WavWrite(w, frames.data(), 100);
    ASSERT_TRUE(WavClose(w, error)) << error;
    // Renaming a finished file over the link's own name would have turned the link into a plain
    // file and left real.wav old.
    EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
    EXPECT_EQ(FileBytes((dir / "real.wav").string()).size(), 44u + 100u);
    // A newly created file would get default permissions, so the 0600 has to be carried over from
    // the file it replaces.
    EXPECT_EQ(fs::status(dir / "real.wav").permissions(), fs::perms(0600));

    fs::permissions(dir / "real.wav", fs::perms(0400));
    // The refusal comes at opening, before any sound is made, and the 144 bytes of the earlier WAV
    // stay.
    EXPECT_FALSE(WavOpen(w, (dir / "real.wav").string(), AudioFormat{8000, 1, 8}, error));
    EXPECT_EQ(error, "cannot create " + (dir / "real.wav").string() + ": Permission denied");
    EXPECT_EQ(FileBytes((dir / "real.wav").string()).size(), 44u + 100u);
    // Just the link and the file it leads to: neither the finished write nor the refused one left
    // anything else.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2);
    fs::remove_all(dir);
}

} // namespace
