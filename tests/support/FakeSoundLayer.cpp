/*
 * Implements the test-driven sound layer, capture back-end and signal generators declared with it.
 * Each fake call is appended to calls and sets the code ErrorGetCode returns next, so a test can
 * check both the order of calls and the error the panel would read; spectrum fetches are only
 * counted. UseFakeSound installs a fresh layer, and GeneratedCapture pushes fed samples straight
 * into the ring handed to start.
 */
#include "FakeSoundLayer.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>

#include "MessageBoxes.h"

namespace velmora_test {

std::uint32_t FakeSoundLayer::GetVersion() {
  calls.push_back(QStringLiteral("GetVersion"));
  error_ = SoundOk;
  return version;
}

bool FakeSoundLayer::Init(int device, std::uint32_t freq) {
  calls.push_back(QStringLiteral("Init(%1,%2)").arg(device).arg(freq));
  // A failed Init leaves started as it was and reports initError.
  if (!initResult) {
    error_ = initError;
    return false;
  }
  started = true;
  error_ = SoundOk;
  return true;
}

bool FakeSoundLayer::RecordInit(int device) {
  calls.push_back(QStringLiteral("RecordInit(%1)").arg(device));
  error_ = SoundOk;
  return true;
}

std::uint32_t FakeSoundLayer::RecordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags) {
  calls.push_back(QStringLiteral("RecordStart(%1,%2,%3)").arg(freq).arg(chans).arg(flags));
  // A handle of 0 stands for a failed start.
  error_ = recordHandle ? SoundOk : SoundErrorServer;
  return recordHandle;
}

std::int32_t FakeSoundLayer::ChannelGetData(std::uint32_t handle, void* buffer, std::uint32_t length) {
  ++fetches;
  // Only the handle RecordStart hands out is accepted, and a zero one never.
  if (handle == 0 || handle != recordHandle) {
    error_ = SoundErrorHandle;
    return -1;
  }
  if (length != SoundDataFft4096) {
    error_ = SoundErrorRequest;
    return -1;
  }
  // Returns bytes, not bins: 2048 bins of 4-byte floats give 8192.
  std::memcpy(buffer, spectrum.data(), SoundFftBins * sizeof(float));
  error_ = SoundOk;
  return SoundFftBins * sizeof(float);
}

bool FakeSoundLayer::Free() {
  calls.push_back(QStringLiteral("Free"));
  started = false;
  error_ = SoundOk;
  return true;
}

int FakeSoundLayer::count(const QString& prefix) const {
  // A prefix match, so count("Init") takes in failed and successful starts alike.
  int n = 0;
  for (const QString& c : calls)
    if (c.startsWith(prefix)) ++n;
  return n;
}

FakeSoundLayer* UseFakeSound() {
  auto fake = std::make_unique<FakeSoundLayer>();
  FakeSoundLayer* raw = fake.get();
  SetSoundLayer(std::move(fake));
  // The pointer stays good only while the layer slot holds this fake.
  return raw;
}

void InstallSoundDefaults() {
  UseFakeSound();
  FailOnMessageBoxes();
}

int GeneratedCapture::start(std::uint32_t rate, SampleRing& ring) {
  // A failing start keeps no rate and no ring, so later feeds go nowhere.
  if (startResult != SoundOk) return startResult;
  rate_ = rate;
  ring_ = &ring;
  return SoundOk;
}

void GeneratedCapture::feed(const std::vector<std::int16_t>& samples) {
  if (ring_) ring_->write(samples.data(), samples.size());
}

std::vector<std::int16_t> Sine(double hz, double amplitude, std::uint32_t rate, std::size_t count) {
  std::vector<std::int16_t> s(count);
  // Sample i is round(32767·amplitude·sin(2π·hz·i/rate)); at 1000 Hz, rate 8000, amplitude 0.5,
  // sample 2 is 16383.5, rounded away from zero to 16384.
  for (std::size_t i = 0; i < count; ++i)
    s[i] =
        static_cast<std::int16_t>(std::lround(32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate)));
  return s;
}

std::vector<std::int16_t> Constant(std::int16_t value, std::size_t count) {
  return std::vector<std::int16_t>(count, value);
}

}  // namespace velmora_test
