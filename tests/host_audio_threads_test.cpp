// The one path where two threads meet: the program writes sound into the ring and the host's
// audio callback reads it on SDL's thread. Built on its own under ThreadSanitizer too.
#include "host/sound/audio.h"
#include "host/sound/ring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ByteRing, HandsEveryByteOverBetweenTwoThreadsInOrder) {
    ByteRing ring(64);
    constexpr int Total = 50000;
    int mismatches = 0;
    std::thread consumer([&] {
        int next = 0;
        std::uint8_t buf[37];
        while (next < Total) {
            const std::size_t n = ring.Read(buf, sizeof buf);
            if (n == 0)
                std::this_thread::yield();
            for (std::size_t i = 0; i < n; ++i, ++next)
                mismatches += buf[i] != static_cast<std::uint8_t>(next);
        }
    });
    int sent = 0;
    while (sent < Total) {
        std::uint8_t buf[23];
        const int n = std::min<int>(sizeof buf, Total - sent);
        for (int i = 0; i < n; ++i)
            buf[i] = static_cast<std::uint8_t>(sent + i);
        const std::size_t put = ring.Write(buf, static_cast<std::size_t>(n));
        if (put == 0)
            std::this_thread::yield();
        sent += static_cast<int>(put);
    }
    consumer.join();
    EXPECT_EQ(mismatches, 0);
}

// SDL's dummy driver plays nothing but calls back on its own thread at the device's pace, so
// the play position moves on while the program keeps writing.
TEST(SdlAudio, DummyDeviceTakesFramesOnItsOwnThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto out = OpenSdlAudio(AudioFormat{8000, 2, 8}, error);
    ASSERT_NE(out, nullptr) << error;
    const std::vector<std::uint8_t> frames(2 * 64, 0x80);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::uint64_t written = 0;
    while (out->FramesPlayed() < 800 && std::chrono::steady_clock::now() < deadline) {
        if (written < out->FramesPlayed() + 2000) {
            out->Write(frames.data(), 64);
            written += 64;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(out->FramesPlayed(), 800u);
    out.reset();
    EXPECT_EQ(OpenSdlAudio(AudioFormat{8000, 3, 8}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A paused output takes nothing: its play position stands still until it goes on.
TEST(SdlAudio, APausedDeviceKeepsItsPlayPosition) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto out = OpenSdlAudio(AudioFormat{8000, 1, 8}, error);
    ASSERT_NE(out, nullptr) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out->FramesPlayed() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    out->SetPaused(true);
    const std::uint64_t held = out->FramesPlayed();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // 800 frames at 8000 Hz
    EXPECT_EQ(out->FramesPlayed(), held);
    out->SetPaused(false);
    while (out->FramesPlayed() == held && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(out->FramesPlayed(), held);
}

} // namespace
