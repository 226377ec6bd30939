#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// Recorded samples between the capture thread (the one producer) and the user-interface thread
// (the one consumer). The producer never waits: it overwrites the oldest samples. The consumer
// only ever wants the latest few thousand, which the producer cannot reach within one copy: it
// would have to deliver three quarters of a second of sound in the meantime. A copy that was
// overtaken all the same is detected and taken again.
class SampleRing {
 public:
  static constexpr std::size_t Capacity = 16384;  // power of two, well above one FFT's 4096

  // Producer side.
  void write(const std::int16_t* samples, std::size_t count);
  void writeSilence(std::size_t count);

  // Consumer side. Copies the latest `count` samples (count <= Capacity / 2), oldest first, into
  // out[0..count-1]; when fewer have been recorded, the missing oldest ones are zeros. Returns how
  // many recorded samples the copy holds.
  std::size_t copyLatest(std::int16_t* out, std::size_t count) const;
  // Samples written since the last reset.
  std::uint64_t written() const { return head_.load(std::memory_order_acquire); }

  // Only while no producer runs.
  void reset() { head_.store(0, std::memory_order_release); }

 private:
  static constexpr std::size_t Mask = Capacity - 1;
  std::int16_t buf_[Capacity] = {};
  std::atomic<std::uint64_t> head_{0};
};
