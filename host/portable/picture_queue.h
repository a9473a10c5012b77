// Pictures held back until their sound is heard. A card mixes its sound some tens of
// milliseconds ahead of what the output plays, and the output takes as long again to play what
// it was given; the program draws from where the song stands in what was mixed. Shown at once,
// a picture would come that much before its sound: held, each shows at the first retrace by
// which its sound is heard (within half a retrace of it).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

struct PictureQueue {
    struct Held {
        std::vector<std::uint8_t> Picture; // a DisplaySnapshot
        int Scene = 0;                     // the scene that ran as it was drawn
        double DueMs = 0;                  // when its sound is heard, on the host's clock
    };
    std::deque<Held> Waiting;
    std::vector<std::vector<std::uint8_t>> Spare; // buffers to use again
};

// The most a picture waits; the longest a queue gets at 70 pictures a second is what this brings.
inline constexpr double LongestPictureWaitMs = 250;

// Holds picture (copied), drawn in scene, until dueMs, at most LongestPictureWaitMs after nowMs.
void HoldPicture(PictureQueue& queue, const std::vector<std::uint8_t>& picture, int scene,
                 double nowMs, double dueMs);

// Puts the newest picture due by nowMs (give or take halfRetraceMs) into out, and its scene
// into scene, and drops those before it: true when one was due (out and scene are left as they
// were otherwise).
bool TakeDuePicture(PictureQueue& queue, double nowMs, double halfRetraceMs,
                    std::vector<std::uint8_t>& out, int& scene);

// The pictures that wait are due ms later (their sound was held as long).
void DelayPictures(PictureQueue& queue, double ms);

// Forgets the pictures that wait: none of them will show.
void DropPictures(PictureQueue& queue);
