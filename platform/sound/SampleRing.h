#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// Recorded samples between the capture thread (the one producer) and the user-interface thread
// (the one consumer). The producer never waits: it overwrites the oldest samples. The consumer
// only ever wants the latest few thousand, which the producer cannot reach within one copy: it
// would have to deliver three quarters of a second of sound in the meantime. A copy that was
// overtaken all the same is detected and taken again (a sequence lock: the producer announces
// how far it is about to write before it writes).
class SampleRing {
 public:
  static constexpr std::size_t Capacity = 16384;  // samples; power of two, well above one FFT's 4096

  // Producer side.
  void write(const std::int16_t* samples, std::size_t count);
  void writeSilence(std::size_t count);

  // Consumer side. Copies the latest `count` samples (count <= Capacity / 2), oldest first, into
  // out[0..count-1]; when fewer have been recorded, the missing oldest ones are zeros. Returns how
  // many recorded samples the copy holds.
  std::size_t copyLatest(std::int16_t* out, std::size_t count) const;
  // The same, each sample converted to float (-32768..32767) on the way: the spectrum's input
  // without a second pass over the samples.
  std::size_t copyLatest(float* out, std::size_t count) const;
  // Samples written since the last reset.
  std::uint64_t written() const { return head_.load(std::memory_order_acquire); }

  // Only while no producer runs.
  void reset();

 private:
  // Samples travel four to a word, each word an atomic, so that reading a word the producer is
  // writing is no data race, and copying stays a word at a time.
  static constexpr std::size_t PerWord = 4;
  static constexpr std::size_t Words = Capacity / PerWord;
  static constexpr std::size_t WordMask = Words - 1;

  template <class Source>
  void put(Source source, std::size_t count);
  template <class Sample>
  std::size_t copy(Sample* out, std::size_t count) const;

  std::atomic<std::uint64_t> words_[Words];  // zero from the start (C++20)
  std::atomic<std::uint64_t> head_{0};      // samples written
  std::atomic<std::uint64_t> reserved_{0};  // samples written or being written
};
