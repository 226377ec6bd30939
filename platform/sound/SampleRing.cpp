#include "sound/SampleRing.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr std::int64_t Second = 1'000'000'000;
}

std::size_t SampleRing::samplesIn(std::int64_t ns, std::size_t most) const {
  if (ns <= 0) return 0;
  // Cut long stretches before the product can overflow.
  if (ns > static_cast<std::int64_t>(most) * Second / rate_) return most;
  return static_cast<std::size_t>(ns * rate_ / Second);
}

template <class Source>
void SampleRing::put(Source sample, std::size_t count, std::int64_t stamp) {
  const std::uint64_t head = head_.load(std::memory_order_relaxed);
  const std::uint64_t end = head + count;
  // Only the newest fit.
  std::size_t i = count > Capacity ? count - Capacity : 0;
  std::uint64_t pos = head + i;
  reserved_.store(end, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  while (pos < end) {
    std::atomic<std::uint64_t>& word = words_[(pos / PerWord) & WordMask];
    std::int16_t four[PerWord];
    std::size_t lane = pos % PerWord;
    if (lane != 0 || end - pos < PerWord) {  // part of a word: keep the other samples in it
      const std::uint64_t old = word.load(std::memory_order_relaxed);
      std::memcpy(four, &old, sizeof old);
    }
    for (; lane < PerWord && pos < end; ++lane, ++pos, ++i) four[lane] = sample(i);
    std::uint64_t w;
    std::memcpy(&w, four, sizeof w);
    word.store(w, std::memory_order_relaxed);
  }
  // Before head_: a consumer that sees this head sees this stamp or a later one, never an older.
  stamp_.store(stamp, std::memory_order_relaxed);
  head_.store(end, std::memory_order_release);
}

// Time that passed since the previous write beyond what `count` samples fill was not recorded:
// it goes in as silence ahead of them.
template <class Source>
void SampleRing::append(Source sample, std::size_t count) {
  if (!clock_) {
    put(sample, count, 0);
    return;
  }
  const std::int64_t now = clock_->now();
  std::size_t gap = 0;
  if (head_.load(std::memory_order_relaxed) > 0 && count < Capacity) {
    const std::int64_t late =
        now - stamp_.load(std::memory_order_relaxed) - static_cast<std::int64_t>(count) * Second / rate_;
    if (late > StallGrace) gap = samplesIn(late, Capacity);
  }
  put([sample, gap](std::size_t i) { return i < gap ? std::int16_t{0} : sample(i - gap); }, gap + count, now);
}

void SampleRing::write(const std::int16_t* samples, std::size_t count) {
  append([samples](std::size_t i) { return samples[i]; }, count);
}

void SampleRing::writeSilence(std::size_t count) {
  append([](std::size_t) { return std::int16_t{0}; }, count);
}

namespace {

// Four samples of a word as floats.
void StoreWord(float* dst, std::uint64_t w) {
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i v = _mm_cvtsi64_si128(static_cast<long long>(w));
  _mm_storeu_ps(dst, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)));  // sign-extended
#else
  std::int16_t four[4];
  std::memcpy(four, &w, sizeof w);
  for (int i = 0; i < 4; ++i) dst[i] = four[i];
#endif
}

}  // namespace

std::size_t SampleRing::copyLatest(float* out, std::size_t count) const {
  const std::int64_t now = clock_ ? clock_->now() : 0;
  for (;;) {
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    // The newest places belong to the time since the latest write; a write that came after `now`
    // was read gives a negative lateness, none.
    std::size_t silent = 0;
    if (clock_ && head > 0) {
      const std::int64_t late = now - stamp_.load(std::memory_order_relaxed);
      if (late > StallGrace) silent = samplesIn(late, count);
    }
    const std::size_t span = count - silent;
    std::fill(out + span, out + count, 0.0f);
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(head, span));
    const std::size_t missing = span - have;
    std::fill(out, out + missing, 0.0f);
    const std::uint64_t from = head - have;
    float* dst = out + missing;
    std::uint64_t pos = from;
    auto single = [this](std::uint64_t p) {  // one sample of a word
      const std::uint64_t w = words_[(p / PerWord) & WordMask].load(std::memory_order_relaxed);
      std::int16_t four[PerWord];
      std::memcpy(four, &w, sizeof w);
      return four[p % PerWord];
    };
    for (; pos < head && pos % PerWord != 0; ++pos) *dst++ = single(pos);
    const std::uint64_t whole = head & ~std::uint64_t{PerWord - 1};
    while (pos < whole) {
      // Whole words up to the end of the ring or of the copy, whichever comes first.
      const std::size_t first = (pos / PerWord) & WordMask;
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>((whole - pos) / PerWord, Words - first));
      const std::atomic<std::uint64_t>* src = words_ + first;
      for (std::size_t k = 0; k < n; ++k) {
        StoreWord(dst + k * PerWord, src[k].load(std::memory_order_relaxed));
      }
      dst += n * PerWord;
      pos += n * PerWord;
    }
    for (; pos < head; ++pos) *dst++ = single(pos);
    // The copy holds if the producer has not started on any slot of it since.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (reserved_.load(std::memory_order_relaxed) - from <= Capacity) return have;
  }
}

void SampleRing::reset(const SoundClock* clock, std::uint32_t rate) {
  clock_ = rate > 0 ? clock : nullptr;
  rate_ = rate;
  stamp_.store(0, std::memory_order_relaxed);
  head_.store(0, std::memory_order_relaxed);
  reserved_.store(0, std::memory_order_release);
}
