#pragma once
// Sound without a server: a sound layer, a capture back-end and a clock that the test drives.
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/CaptureBackend.h"
#include "sound/SoundLayer.h"

namespace velmora_test {

// A sound layer whose answers the test sets: version, a failing start with its error code, the
// recording handle, the spectrum it delivers. It notes every call.
class FakeSoundLayer : public SoundLayer {
 public:
  std::uint32_t version = SoundLayerVersion;
  bool initResult = true;
  int initError = SoundErrorServer;  // the code after a failing Init
  std::uint32_t recordHandle = 1;
  // Magnitudes of bins 0..2047 delivered for recordHandle; zeros until set.
  std::vector<float> spectrum = std::vector<float>(SoundFftBins, 0.0f);

  // Every call in order, e.g. "Init(-1,22050)", "RecordStart(22050,1,0)", "Free".
  std::vector<QString> calls;
  int fetches = 0;  // ChannelGetData calls, not noted in calls
  bool started = false;

  std::uint32_t GetVersion() override;
  bool Init(int device, std::uint32_t freq) override;
  int ErrorGetCode() override { return error_; }
  bool RecordInit(int device) override;
  std::uint32_t RecordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags) override;
  std::int32_t ChannelGetData(std::uint32_t handle, void* buffer, std::uint32_t length) override;
  bool Free() override;

  int count(const QString& prefix) const;

 private:
  int error_ = SoundOk;
};

// Puts a fresh fake in place as the process's sound layer and returns it (owned by the layer slot).
FakeSoundLayer* UseFakeSound();

// What every test binary starts with and a test that changed it goes back to: the fake sound
// layer (no server, no start error), and a box of the panel fails the test.
void InstallSoundDefaults();

// A capture back-end that delivers what the test feeds it, at once, on the test's thread.
class GeneratedCapture : public CaptureBackend {
 public:
  int openResult = SoundOk;
  int startResult = SoundOk;
  int open() override { return openResult; }
  int start(std::uint32_t rate, SampleRing& ring) override;
  void close() override { ring_ = nullptr; }

  void feed(const std::vector<std::int16_t>& samples);
  std::uint32_t rate() const { return rate_; }

 private:
  SampleRing* ring_ = nullptr;
  std::uint32_t rate_ = 0;
};

// A clock that stands still until the test moves it.
class ManualClock : public SoundClock {
 public:
  std::int64_t now() const override { return ns_.load(); }
  void advance(std::chrono::nanoseconds d) { ns_ += d.count(); }

 private:
  std::atomic<std::int64_t> ns_{1'000'000'000};
};

// Generated 16-bit mono signals. amplitude is a fraction of full scale (32767).
std::vector<std::int16_t> Sine(double hz, double amplitude, std::uint32_t rate, std::size_t count);
std::vector<std::int16_t> Constant(std::int16_t value, std::size_t count);

}  // namespace velmora_test
