#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "sound/SoundClock.h"

// Recorded samples between the capture thread (the one producer) and the user-interface thread
// (the one consumer). The producer never waits: it overwrites the oldest samples. The consumer
// only ever wants the latest few thousand, which the producer cannot reach within one copy: it
// would have to deliver three quarters of a second of sound in the meantime. A copy that was
// overtaken all the same is detected and taken again (a sequence lock: the producer announces
// how far it is about to write before it writes).
//
// With a clock, samples count for the time they were recorded: a server that stops delivering
// without going away (frozen) must fade to silence, not have its last sound repeated. Each write
// is stamped with the clock's time. A copy counts the time since the latest write as silence at
// its newest end, and a write that comes later than its own length after the one before is
// preceded by silence for the time between, so sound that resumes after a stall does not bring
// back what came before it. Deliveries are not punctual (fragments of ~10 ms, late by a few
// under load), so up to StallGrace of lateness counts as none.
class SampleRing {
 public:
  static constexpr std::size_t Capacity = 16384;  // samples; power of two, well above one FFT's 4096
  // Lateness that is still normal delivery, in ns. Fragments come every ~10 ms; a server under
  // load hands over two or three at once, and PipeWire's Pulse server may hand over its whole
  // quantum (2048 frames at 48 kHz, 43 ms). A stall of up to 50 ms goes unseen, which matters
  // little: the newest 50 ms of the 186 ms window carry ~11% of the Hann window's weight.
  static constexpr std::int64_t StallGrace = 50'000'000;

  // Producer side.
  void write(const std::int16_t* samples, std::size_t count);
  void writeSilence(std::size_t count);

  // Consumer side. Copies the latest `count` samples (count <= Capacity / 2), oldest first, into
  // out[0..count-1], each converted to float (-32768..32767) on the way: the spectrum's input
  // without a second pass over the samples. When fewer have been recorded, the missing oldest
  // ones are zeros. With a clock, the time since the latest write (beyond StallGrace) takes the
  // newest places as zeros, and the recorded samples shift older by as many. Returns how many
  // recorded samples the copy holds.
  std::size_t copyLatest(float* out, std::size_t count) const;
  // Samples written since the last reset, gaps of silence included.
  std::uint64_t written() const { return head_.load(std::memory_order_acquire); }

  // Only while no producer runs. Forgets every sample. `clock` (kept, not owned) times the
  // samples at `rate` Hz; without one, samples stand for the latest whenever they came.
  void reset(const SoundClock* clock = nullptr, std::uint32_t rate = 0);

 private:
  // Samples travel four to a word, each word an atomic, so that reading a word the producer is
  // writing is no data race, and copying stays a word at a time.
  static constexpr std::size_t PerWord = 4;
  static constexpr std::size_t Words = Capacity / PerWord;
  static constexpr std::size_t WordMask = Words - 1;

  template <class Source>
  void put(Source source, std::size_t count, std::int64_t stamp);
  template <class Source>
  void append(Source source, std::size_t count);
  // Whole samples in `ns` at the ring's rate, at most `most`.
  std::size_t samplesIn(std::int64_t ns, std::size_t most) const;

  std::atomic<std::uint64_t> words_[Words];  // zero from the start (C++20)
  std::atomic<std::uint64_t> head_{0};       // samples written
  std::atomic<std::uint64_t> reserved_{0};   // samples written or being written
  std::atomic<std::int64_t> stamp_{0};       // the clock's time at the latest write; stored before head_
  const SoundClock* clock_ = nullptr;
  std::uint32_t rate_ = 0;
};
