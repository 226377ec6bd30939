// The recording layer over generated signals: the spectrum's scale and bins, what a request
// writes, its calls and error codes, and the ring between the capture thread and the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeSoundLayer.h"
#include "TestSupport.h"
#include "sound/PulseCapture.h"
#include "sound/RecordingLayer.h"
#include "sound/SampleRing.h"

// Counts allocations made through operator new, to show a spectrum request makes none.
namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
using velmora_test::Constant;
using velmora_test::GeneratedCapture;
using velmora_test::ManualClock;
using velmora_test::Sine;
using namespace std::chrono_literals;

constexpr std::uint32_t Rate = 22050;
constexpr double BinHz = double(Rate) / SoundFftSize;

// A started layer recording from generated sound, on a clock that moves only when the test says.
struct Recording {
  GeneratedCapture* capture;
  ManualClock clock;
  RecordingLayer layer;
  std::uint32_t handle = 0;

  Recording() : Recording(std::make_unique<GeneratedCapture>()) {}
  explicit Recording(std::unique_ptr<GeneratedCapture> c) : capture(c.get()), layer(std::move(c), clock) {
    EXPECT_TRUE(layer.Init(-1, Rate));
    const bool opens = capture->openResult == SoundOk;
    EXPECT_EQ(layer.RecordInit(-1), opens);
    if (!opens) {
      EXPECT_EQ(layer.ErrorGetCode(), capture->openResult);
    }
    handle = layer.RecordStart(Rate, 1, 0);
    EXPECT_NE(handle, 0u);
  }
  std::vector<float> spectrum() {
    std::vector<float> m(SoundFftBins + 1, 0.0f);
    EXPECT_EQ(layer.ChannelGetData(handle, m.data(), SoundDataFft4096), std::int32_t(SoundFftBins * sizeof(float)));
    m.pop_back();
    return m;
  }
};

int Peak(const std::vector<float>& m) { return int(std::max_element(m.begin(), m.end()) - m.begin()); }

// The spectrum of exactly these 4096 samples, recorded without a stall.
std::vector<float> SpectrumOf(const std::vector<std::int16_t>& window) {
  EXPECT_EQ(window.size(), std::size_t(SoundFftSize));
  Recording r;
  r.capture->feed(window);
  return r.spectrum();
}

std::vector<std::int16_t> Joined(std::initializer_list<std::vector<std::int16_t>> parts) {
  std::vector<std::int16_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<std::int16_t> Last(const std::vector<std::int16_t>& s, std::size_t n) {
  return std::vector<std::int16_t>(s.end() - std::ptrdiff_t(n), s.end());
}

TEST(SoundSpectrum, SineCentredOnABinReadsOneHalfThere) {
  for (int bin : {10, 100, 186, 1000, 2000}) {
    Recording r;
    r.capture->feed(Sine(bin * BinHz, 1.0, Rate, 4096));
    const std::vector<float> m = r.spectrum();
    EXPECT_EQ(Peak(m), bin);
    EXPECT_NEAR(m[bin], 0.5f, 1e-3f) << "bin " << bin;
    // The periodic Hann window spreads a centred tone over its two neighbours at half height, and
    // nowhere else.
    EXPECT_NEAR(m[bin - 1], 0.25f, 1e-3f);
    EXPECT_NEAR(m[bin + 1], 0.25f, 1e-3f);
    for (int k = 0; k < SoundFftBins; ++k) {
      if (std::abs(k - bin) > 1) {
        ASSERT_LT(m[k], 1e-3f) << "bin " << bin << " leaks into " << k;
      }
    }
  }
}

TEST(SoundSpectrum, ToneOf1000HzPeaksAtBin186) {
  Recording r;
  r.capture->feed(Sine(1000.0, 0.5, Rate, 4096));
  EXPECT_EQ(Peak(r.spectrum()), 186);
}

TEST(SoundSpectrum, FullScaleDcReadsOneInBin0) {
  Recording r;
  r.capture->feed(Constant(-32768, 4096));
  const std::vector<float> m = r.spectrum();
  EXPECT_FLOAT_EQ(m[0], 1.0f);
  EXPECT_NEAR(m[1], 0.5f, 1e-6f);
  for (int k = 2; k < SoundFftBins; ++k) ASSERT_LT(m[k], 1e-6f) << k;
}

TEST(SoundSpectrum, SilenceAndNothingRecordedReadZero) {
  Recording nothing;
  for (float v : nothing.spectrum()) ASSERT_EQ(v, 0.0f);
  Recording silent;
  silent.capture->feed(Constant(0, 10000));
  for (float v : silent.spectrum()) ASSERT_EQ(v, 0.0f);
}

// Fewer than 4096 samples: the missing ones count as silence before the recorded ones.
TEST(SoundSpectrum, MissingSamplesCountAsSilence) {
  const std::vector<std::int16_t> tone = Sine(700.0, 0.8, Rate, 1500);
  Recording shortRec;
  shortRec.capture->feed(tone);
  Recording padded;
  padded.capture->feed(Constant(0, 4096 - 1500));
  padded.capture->feed(tone);
  EXPECT_EQ(shortRec.spectrum(), padded.spectrum());
}

// Only the latest 4096 samples count, also after the ring has wrapped many times.
TEST(SoundSpectrum, TakesTheLatestSamples) {
  Recording r;
  for (int i = 0; i < 20; ++i) r.capture->feed(Sine(500.0, 1.0, Rate, 3000));
  r.capture->feed(Sine(372 * BinHz, 1.0, Rate, 4096));
  const std::vector<float> m = r.spectrum();
  EXPECT_EQ(Peak(m), 372);
  EXPECT_LT(m[93], 1e-3f);  // 500 Hz is gone
}

// The request writes entries 0..2047 of the caller's buffer and nothing beyond; a failed one
// writes nothing at all.
TEST(SoundSpectrum, WritesOnlyTheMagnitudes) {
  Recording r;
  r.capture->feed(Constant(-32768, 4096));
  std::vector<float> buf(SoundFftBins + 8, -7.0f);
  EXPECT_EQ(r.layer.ChannelGetData(r.handle, buf.data(), SoundDataFft4096), std::int32_t(SoundFftBins * 4));
  EXPECT_FLOAT_EQ(buf[0], 1.0f);
  for (int k = SoundFftBins; k < SoundFftBins + 8; ++k) EXPECT_EQ(buf[k], -7.0f);

  struct Bad {
    std::uint32_t handle, length;
    int error;
  };
  for (const Bad b : {Bad{0, SoundDataFft4096, SoundErrorHandle}, Bad{r.handle + 1, SoundDataFft4096, SoundErrorHandle},
                      Bad{r.handle, 0x80000003, SoundErrorRequest}, Bad{r.handle, 4096, SoundErrorRequest}}) {
    std::vector<float> untouched(SoundFftBins + 1, -7.0f);
    EXPECT_EQ(r.layer.ChannelGetData(b.handle, untouched.data(), b.length), -1);
    EXPECT_EQ(r.layer.ErrorGetCode(), b.error);
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](float v) { return v == -7.0f; }));
  }
}

TEST(SoundSpectrum, RequestAllocatesNothing) {
  Recording r;
  r.capture->feed(Sine(1000.0, 0.5, Rate, 5000));
  std::vector<float> buf(SoundFftBins + 1);
  for (auto stall : {0ms, 100ms}) {  // fresh samples, then part of the window stalled
    r.clock.advance(stall);
    const long before = g_allocations.load();
    for (int i = 0; i < 100; ++i) r.layer.ChannelGetData(r.handle, buf.data(), SoundDataFft4096);
    EXPECT_EQ(g_allocations.load() - before, 0) << stall.count() << " ms";
  }
}

// A recording that stops delivering (a frozen server) without going away: the time since its
// latest samples is silence at the newest end of the window; after a whole window all of it is.
// Lateness within the grace is how fragments normally arrive and changes nothing.
TEST(SoundStall, TimeWithoutSamplesCountsAsSilence) {
  const std::vector<std::int16_t> tone = Sine(700.0, 0.8, Rate, 6000);
  struct Case {
    const char* what;
    std::chrono::nanoseconds stall;
    std::size_t silent;  // samples at 22050 Hz, rounded down
  };
  const Case cases[] = {
      {"none", 0ns, 0},
      {"a late fragment", 40ms, 0},
      {"at the grace", 50ms, 0},
      {"just past the grace", 51ms, 1124},
      {"about half a window", 93ms, 2050},
      {"100 ms", 100ms, 2205},
      {"one window", 185'759'638ns, 4096},  // 4096 / 22050 s, rounded up
      {"ten seconds", 10s, 4096},
  };
  for (const Case& k : cases) {
    Recording r;
    r.capture->feed(tone);
    r.clock.advance(k.stall);
    const std::vector<float> m = r.spectrum();
    EXPECT_EQ(m, SpectrumOf(Joined({Last(tone, 4096 - k.silent), Constant(0, k.silent)}))) << k.what;
    if (k.silent == 4096u) {
      EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](float v) { return v == 0.0f; })) << k.what;
    }
  }
}

// Delivery resumes after a stall: the stall keeps its place as silence, so the sound from before
// it is not played again next to the new. A late delivery that brings the missed time with it
// (a server catching up) fills its own gap. Then fragments come as usual.
TEST(SoundStall, RecordingResumesAfterTheStall) {
  const std::vector<std::int16_t> before = Sine(700.0, 0.8, Rate, 6000);
  const std::vector<std::int16_t> after = Sine(372 * BinHz, 0.8, Rate, 2205);  // 100 ms
  struct Case {
    const char* what;
    std::chrono::nanoseconds stall;
    std::size_t resumed;  // samples in the first delivery after the stall
    std::size_t gap;      // silence the ring puts before them
  };
  const Case cases[] = {
      {"within the grace", 40ms, 441, 0},
      {"100 ms, 20 ms delivered", 100ms, 441, 1764},  // 80 ms without samples
      {"100 ms, all of it delivered", 100ms, 2205, 0},
      {"two seconds", 2s, 441, 4096},
  };
  for (const Case& k : cases) {
    Recording r;
    r.capture->feed(before);
    r.clock.advance(k.stall);
    const std::vector<std::int16_t> first(after.begin(), after.begin() + std::ptrdiff_t(k.resumed));
    r.capture->feed(first);
    std::vector<std::int16_t> heard = Joined({before, Constant(0, k.gap), first});
    EXPECT_EQ(r.spectrum(), SpectrumOf(Last(heard, 4096))) << k.what;
    // The next fragment on time: nothing more is put between.
    r.clock.advance(20ms);
    const std::vector<std::int16_t> next = Sine(1000.0, 0.5, Rate, 441);
    r.capture->feed(next);
    heard = Joined({heard, next});
    EXPECT_EQ(r.spectrum(), SpectrumOf(Last(heard, 4096))) << k.what << ", then on time";
  }
}

// The calls in the panel's order and out of it, with the error code each leaves.
TEST(SoundLayerCalls, StartRecordFreeAndTheirErrors) {
  auto c = std::make_unique<GeneratedCapture>();
  GeneratedCapture* capture = c.get();
  RecordingLayer layer(std::move(c));
  EXPECT_EQ(layer.GetVersion() >> 16, 0x0204u);

  EXPECT_FALSE(layer.RecordInit(-1));
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorInit);
  EXPECT_FALSE(layer.Init(0, Rate));
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorDevice);
  EXPECT_FALSE(layer.Init(-1, 0));
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorParam);
  EXPECT_TRUE(layer.Init(-1, Rate));
  EXPECT_EQ(layer.ErrorGetCode(), SoundOk);
  EXPECT_FALSE(layer.Init(-1, Rate));
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorAlready);

  EXPECT_EQ(layer.RecordStart(Rate, 1, 0), 0u);
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorInit);
  EXPECT_TRUE(layer.RecordInit(-1));
  EXPECT_EQ(layer.RecordStart(Rate, 2, 0), 0u);
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorFormat);
  EXPECT_EQ(layer.RecordStart(Rate, 1, 0x100), 0u);
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorFormat);
  const std::uint32_t h = layer.RecordStart(Rate, 1, 0);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(capture->rate(), Rate);
  EXPECT_EQ(layer.RecordStart(Rate, 1, 0), 0u);
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorAlready);

  EXPECT_TRUE(layer.Free());
  std::vector<float> buf(SoundFftBins, -7.0f);
  EXPECT_EQ(layer.ChannelGetData(h, buf.data(), SoundDataFft4096), -1);
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorHandle);
  EXPECT_FALSE(layer.Free());
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorInit);

  // Started again, the new recording has a handle of its own; the old one stays dead.
  EXPECT_TRUE(layer.Init(-1, Rate));
  EXPECT_TRUE(layer.RecordInit(-1));
  const std::uint32_t h2 = layer.RecordStart(Rate, 1, 0);
  EXPECT_NE(h2, 0u);
  EXPECT_NE(h2, h);
  EXPECT_EQ(layer.ChannelGetData(h, buf.data(), SoundDataFft4096), -1);
  EXPECT_EQ(layer.ChannelGetData(h2, buf.data(), SoundDataFft4096), SoundFftBins * 4);
}

// No server now: RecordInit says so, yet the recording starts and reads silence until one comes.
TEST(SoundLayerCalls, DeviceAwayAtStart) {
  auto c = std::make_unique<GeneratedCapture>();
  c->openResult = SoundErrorServer;
  Recording r(std::move(c));
  EXPECT_EQ(r.layer.ErrorGetCode(), SoundOk);
  for (float v : r.spectrum()) ASSERT_EQ(v, 0.0f);

  auto failing = std::make_unique<GeneratedCapture>();
  failing->startResult = SoundErrorNoDevice;
  RecordingLayer layer(std::move(failing));
  ASSERT_TRUE(layer.Init(-1, Rate));
  ASSERT_TRUE(layer.RecordInit(-1));
  EXPECT_EQ(layer.RecordStart(Rate, 1, 0), 0u);
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorNoDevice);
}

// The production back-end with no server to reach: it says so at once and records silence.
TEST(SoundLayerCalls, PulseWithoutServer) {
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp";
  const velmora_test::EnvironmentScope server("PULSE_SERVER", runtime + "/no-server/native");
  const velmora_test::EnvironmentScope cookie("PULSE_COOKIE", runtime + "/cookie");
  auto c = std::make_unique<PulseCapture>();
  PulseCapture* pulse = c.get();
  RecordingLayer layer(std::move(c));
  ASSERT_TRUE(layer.Init(-1, Rate));
  EXPECT_FALSE(layer.RecordInit(-1));
  EXPECT_EQ(layer.ErrorGetCode(), SoundErrorServer);
  const std::uint32_t h = layer.RecordStart(Rate, 1, 0);
  EXPECT_NE(h, 0u);
  std::vector<float> m(SoundFftBins, -7.0f);
  EXPECT_EQ(layer.ChannelGetData(h, m.data(), SoundDataFft4096), SoundFftBins * 4);
  for (float v : m) ASSERT_EQ(v, 0.0f);
  EXPECT_FALSE(pulse->recording());
  EXPECT_TRUE(layer.Free());
}

// The capture thread appends a running count while the panel copies the latest samples out:
// every copy must be one unbroken stretch of the count, with and without timed samples.
TEST(SampleRingTest, CopiesStayWholeWhileTheProducerRuns) {
  const ManualClock clock;
  const SoundClock* timings[] = {nullptr, &clock};
  for (const SoundClock* timing : timings) {
    auto ring = std::make_unique<SampleRing>();
    ring->reset(timing, Rate);
    std::atomic<bool> stop{false};
    std::thread producer([&] {
      std::int16_t chunk[221];  // not a multiple of four: copies start and end inside words
      std::uint16_t next = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        for (std::int16_t& s : chunk) s = static_cast<std::int16_t>(next++);
        ring->write(chunk, 221);
      }
    });
    while (ring->written() < 4096) std::this_thread::yield();
    std::vector<float> copy(4096);
    std::string fault;
    for (int i = 0; i < 20000 && fault.empty(); ++i) {
      if (ring->copyLatest(copy.data(), copy.size()) != copy.size()) fault = "short copy " + std::to_string(i);
      // The count wraps from 32767 to -32768: steps are taken modulo 2^16.
      for (std::size_t k = 1; k < copy.size() && fault.empty(); ++k)
        if (static_cast<std::uint16_t>(static_cast<int>(copy[k]) - static_cast<int>(copy[k - 1])) != 1u)
          fault = "copy " + std::to_string(i) + " torn at " + std::to_string(k);
    }
    stop = true;
    producer.join();
    EXPECT_EQ(fault, "") << (timing ? "timed" : "untimed");
  }
}

TEST(SampleRingTest, LongWritesKeepTheNewest) {
  auto ring = std::make_unique<SampleRing>();
  std::vector<std::int16_t> big(SampleRing::Capacity * 2 + 5);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::int16_t>(i);
  ring->write(big.data(), big.size());
  EXPECT_EQ(ring->written(), big.size());
  std::vector<float> copy(4096);
  EXPECT_EQ(ring->copyLatest(copy.data(), copy.size()), copy.size());
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), big.end() - 4096));
  ring->writeSilence(SampleRing::Capacity + 3);
  ring->copyLatest(copy.data(), copy.size());
  EXPECT_TRUE(std::all_of(copy.begin(), copy.end(), [](float s) { return s == 0; }));
}

}  // namespace
