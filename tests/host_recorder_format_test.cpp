// The recorder's sound track holds one format: sound in another format fails the recording
// instead of being written into the track as if it were the first.
#include "host/recorder.h"

#include <gtest/gtest.h>

namespace {

TEST(RecorderSound, ASecondFormatFailsTheRecording) {
    Recorder r;
    const std::uint8_t frames[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const AudioFormat first{22050, 2, 8};
    RecordAudio(r, first, frames, 2);
    RecordAudio(r, first, frames, 2);
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(r.AudioQueue.size(), 8u);
    for (const AudioFormat other :
         {AudioFormat{44100, 2, 8}, AudioFormat{22050, 1, 8}, AudioFormat{22050, 2, 16}}) {
        Recorder s;
        RecordAudio(s, first, frames, 2);
        RecordAudio(s, other, frames, 2);
        EXPECT_TRUE(s.Failed) << other.Rate << " " << int(other.Channels) << " " << int(other.Bits);
        EXPECT_EQ(s.AudioQueue.size(), 4u);
        Recorder t; // a card that opens again in another format
        RecordSoundOpened(t, first);
        RecordSoundOpened(t, other);
        EXPECT_TRUE(t.Failed);
    }
}

} // namespace
