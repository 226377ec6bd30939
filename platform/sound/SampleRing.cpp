#include "SampleRing.h"

#include <algorithm>
#include <cstring>

void SampleRing::write(const std::int16_t* samples, std::size_t count) {
  std::uint64_t head = head_.load(std::memory_order_relaxed);
  if (count > Capacity) {  // only the newest fit
    samples += count - Capacity;
    head += count - Capacity;
    count = Capacity;
  }
  const std::size_t at = head & Mask;
  const std::size_t first = std::min(count, Capacity - at);
  std::memcpy(buf_ + at, samples, first * sizeof *samples);
  std::memcpy(buf_, samples + first, (count - first) * sizeof *samples);
  head_.store(head + count, std::memory_order_release);
}

void SampleRing::writeSilence(std::size_t count) {
  std::uint64_t head = head_.load(std::memory_order_relaxed);
  if (count > Capacity) {
    head += count - Capacity;
    count = Capacity;
  }
  const std::size_t at = head & Mask;
  const std::size_t first = std::min(count, Capacity - at);
  std::memset(buf_ + at, 0, first * sizeof *buf_);
  std::memset(buf_, 0, (count - first) * sizeof *buf_);
  head_.store(head + count, std::memory_order_release);
}

std::size_t SampleRing::copyLatest(std::int16_t* out, std::size_t count) const {
  for (;;) {
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(head, count));
    const std::size_t missing = count - have;
    std::memset(out, 0, missing * sizeof *out);
    const std::uint64_t from = head - have;
    const std::size_t at = from & Mask;
    const std::size_t first = std::min(have, Capacity - at);
    std::memcpy(out + missing, buf_ + at, first * sizeof *out);
    std::memcpy(out + missing + first, buf_, (have - first) * sizeof *out);
    // The producer writes over the oldest slots; the copy holds only if it did not get round to ours.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (head_.load(std::memory_order_relaxed) - from <= Capacity) return have;
  }
}
