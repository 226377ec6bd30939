#pragma once
#include <chrono>
#include <cstdint>

// Monotonic time in nanoseconds: how the recording tells how old its latest samples are. Read
// from the capture thread and the user-interface thread alike. Tests set the time themselves.
class SoundClock {
 public:
  virtual ~SoundClock() = default;
  virtual std::int64_t now() const = 0;
  // The system's monotonic clock.
  static const SoundClock& steady();
};

inline const SoundClock& SoundClock::steady() {
  struct Steady final : SoundClock {
    std::int64_t now() const override {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    }
  };
  static const Steady clock;
  return clock;
}
