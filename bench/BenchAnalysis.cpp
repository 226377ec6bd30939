// One analysis tick against the bare FFT it is built around. Goal: BM_AnalysisTick at most twice
// BM_BareFFT4096, and no allocation in a tick (the counter allocs_per_tick).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "Analysis.h"
#include "CommonTypes.h"
#include "DeviceReports.h"
#include "sound/RecordingLayer.h"

namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Music-like input: a few tones over a little noise, already recorded.
std::vector<std::int16_t> Signal(std::size_t n) {
  std::vector<std::int16_t> s(n);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double t = double(i) / 22050.0;
    const double v = 0.3 * std::sin(2 * std::numbers::pi * 110 * t) + 0.2 * std::sin(2 * std::numbers::pi * 880 * t) +
                     0.1 * std::sin(2 * std::numbers::pi * 4400 * t) + 0.05 * (double(seed >> 16) / 32768.0 - 1.0);
    s[i] = static_cast<std::int16_t>(std::lround(v * 32767));
  }
  return s;
}

// The recording as the capture thread leaves it: a ring full of sound.
class FixedCapture : public CaptureBackend {
 public:
  int open() override { return SoundOk; }
  int start(std::uint32_t, SampleRing& ring) override {
    const std::vector<std::int16_t> s = Signal(SampleRing::Capacity);
    ring.write(s.data(), s.size());
    return SoundOk;
  }
  void close() override {}
};

// The ring holds one write, made at start; the production clock would soon count it as a
// stalled recording and the tick would analyse silence. This clock reads the system's clock as
// the production one does, so a tick pays for that, but keeps the time of the write.
class StillClock : public SoundClock {
 public:
  std::int64_t now() const override {
    benchmark::DoNotOptimize(SoundClock::steady().now());
    return 0;
  }
};

void BM_BareFFT4096(benchmark::State& state) {
  float* in = fftwf_alloc_real(4096);
  fftwf_complex* out = fftwf_alloc_complex(2049);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(4096, in, out, FFTW_ESTIMATE);
  const std::vector<std::int16_t> s = Signal(4096);
  for (int i = 0; i < 4096; ++i) in[i] = s[i] / 32768.0f;
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out[100][0]);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_BareFFT4096);

// Copy from the ring, window, FFT, magnitudes; AnalyseSpectrum; the report's bytes.
void BM_AnalysisTick(benchmark::State& state) {
  // On the heap, as the panel's layer is.
  const StillClock clock;
  auto owned = std::make_unique<RecordingLayer>(std::make_unique<FixedCapture>(), clock);
  RecordingLayer& layer = *owned;
  layer.Init(-1, 22050);
  layer.RecordInit(-1);
  const std::uint32_t handle = layer.RecordStart(22050, 1, 0);
  TSettings s{};
  s.Kind = 50;
  s.ARU = 5;
  s.Os = 2.0f;
  s.Sleep = 1;
  const ChannelBand bands[AnalysisChannels] = {{1, 540, 2}, {540, 1500, 2}, {1500, 3000, 2}, {3000, 10000, 1}};
  float spectrum[AnalysisBins + 1];
  long allocations = 0;
  for (auto _ : state) {
    const long before = g_allocations.load(std::memory_order_relaxed);
    std::fill(std::begin(spectrum), std::end(spectrum), 0.0f);
    layer.ChannelGetData(handle, spectrum, SoundDataFft4096);
    const SpectrumLevels r = AnalyseSpectrum(spectrum, Compression::SquareRoot, s.Os, s.ARU, s.Kind, bands);
    s.ColorR = static_cast<std::uint8_t>(r.Channels[ChanRed]);
    s.ColorY = static_cast<std::uint8_t>(r.Channels[ChanYellow]);
    s.ColorG = static_cast<std::uint8_t>(r.Channels[ChanGreen]);
    s.ColorB = static_cast<std::uint8_t>(r.Channels[ChanBlue]);
    const ControlReport report = BuildControlReport(s, ModeCmu);
    benchmark::DoNotOptimize(report);
    benchmark::DoNotOptimize(r.Bars[0]);
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["allocs_per_tick"] = benchmark::Counter(double(allocations) / double(state.iterations()));
  layer.Free();
}
BENCHMARK(BM_AnalysisTick);

}  // namespace

BENCHMARK_MAIN();
