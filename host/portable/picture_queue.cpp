/*
 * Pictures pass through Waiting in the order they were added, and their buffers go round through
 * Spare, which saves allocating one for each picture.
 */
#include "host/portable/picture_queue.h"

#include <algorithm>

void HoldPicture(PictureQueue& queue, const std::vector<std::uint8_t>& picture, int scene,
                 double nowMs, double dueMs) {
    PictureQueue::Held held;
    if (!queue.Spare.empty()) {
        held.Picture = std::move(queue.Spare.back());
        queue.Spare.pop_back();
    }
    held.Picture.assign(picture.begin(), picture.end());
    held.Scene = scene;
    // At 1000 ms, a picture due at 1400 is held only until 1250.
    held.DueMs = std::min(dueMs, nowMs + LongestPictureWaitMs);
    queue.Waiting.push_back(std::move(held));
}

bool TakeDuePicture(PictureQueue& queue, double nowMs, double halfRetraceMs,
                    std::vector<std::uint8_t>& out, int& scene) {
    bool taken = false;
    // Stops at the first picture not yet due, so a later one never overtakes it. With half a
    // retrace of 7 ms, one due at 106 is taken at 100.
    while (!queue.Waiting.empty() && queue.Waiting.front().DueMs <= nowMs + halfRetraceMs) {
        // The swap leaves out's former buffer in the queue's entry, from where it goes to Spare.
        out.swap(queue.Waiting.front().Picture);
        scene = queue.Waiting.front().Scene;
        queue.Spare.push_back(std::move(queue.Waiting.front().Picture));
        queue.Waiting.pop_front();
        taken = true;
    }
    return taken;
}

void DelayPictures(PictureQueue& queue, double ms) {
    for (PictureQueue::Held& held : queue.Waiting)
        held.DueMs += ms;
}

void DropPictures(PictureQueue& queue) {
    for (PictureQueue::Held& held : queue.Waiting)
        queue.Spare.push_back(std::move(held.Picture));
    queue.Waiting.clear();
}
