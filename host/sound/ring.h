// A lock-free ring of bytes for one producer thread and one consumer thread (the program and
// the host's audio callback). Each side moves only its own index; acquire/release ordering
// hands the bytes over. No locks and no allocation after construction.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ByteRing {
  public:
    explicit ByteRing(std::size_t capacity) : Buffer(capacity + 1) {}

    std::size_t Capacity() const { return Buffer.size() - 1; }

    // Producer: copies up to count bytes in, as many as fit; returns how many.
    std::size_t Write(const void* data, std::size_t count) {
        const std::size_t head = Head.load(std::memory_order_relaxed);
        const std::size_t tail = Tail.load(std::memory_order_acquire);
        const std::size_t room = (tail + Buffer.size() - head - 1) % Buffer.size();
        const std::size_t n = std::min(count, room);
        const std::size_t first = std::min(n, Buffer.size() - head);
        const auto* src = static_cast<const std::uint8_t*>(data);
        std::memcpy(Buffer.data() + head, src, first);
        std::memcpy(Buffer.data(), src + first, n - first);
        Head.store((head + n) % Buffer.size(), std::memory_order_release);
        return n;
    }

    // Consumer: copies up to count bytes out; returns how many.
    std::size_t Read(void* data, std::size_t count) {
        const std::size_t tail = Tail.load(std::memory_order_relaxed);
        const std::size_t head = Head.load(std::memory_order_acquire);
        const std::size_t avail = (head + Buffer.size() - tail) % Buffer.size();
        const std::size_t n = std::min(count, avail);
        const std::size_t first = std::min(n, Buffer.size() - tail);
        auto* dst = static_cast<std::uint8_t*>(data);
        std::memcpy(dst, Buffer.data() + tail, first);
        std::memcpy(dst + first, Buffer.data(), n - first);
        Tail.store((tail + n) % Buffer.size(), std::memory_order_release);
        return n;
    }

  private:
    std::vector<std::uint8_t> Buffer; // one byte stays free to tell full from empty
    std::atomic<std::size_t> Head{0}; // next byte to write; the producer's
    std::atomic<std::size_t> Tail{0}; // next byte to read; the consumer's
};
