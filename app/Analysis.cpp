#include "Analysis.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// Products, quotients, roots and logarithms are formed in 80-bit long double and rounded only
// where a value is stored (double, float): the thresholds and limits were tuned on those roundings.

namespace {
// First bin of each bar; a bar ends where the next begins. Bin 0 belongs to no bar.
constexpr int BarFirstBin[AnalysisBars + 1] = {1,   3,   6,   8,   12,  20,   31,   47,          75,
                                               120, 192, 307, 492, 783, 1251, 1945, AnalysisBins};

constexpr long double SumThreshold = 0.01L;
constexpr long double HzPerBin = 5.383L;

// Truncated toward zero; the low 32 bits of the whole number. A value that is not finite
// (only from a hand-edited file: logarithm base 1 or less, gain-control coefficient 0) gives 0.
std::int32_t Trunc32(long double x) {
  if (!std::isfinite(x)) return 0;
  if (std::fabs(x) < 0x1p62L) {
    // Every value the panel's ranges allow. A cast would switch the FPU's rounding mode twice per
    // value, the slowest step of a tick; instead, adding 1.5 * 2^63 leaves x rounded to a whole
    // number in the significand of the sum, read off directly, then stepped toward zero.
    static_assert(std::numeric_limits<long double>::digits == 64, "x87 80-bit extended");
    constexpr long double Magic = 0x1.8p63L;
    const long double sum = x + Magic;
    std::uint64_t significand;
    std::memcpy(&significand, &sum, sizeof significand);  // the sum is that whole number, exactly
    std::int64_t n = static_cast<std::int64_t>(significand - 0xC000000000000000u);
    const long double rounded = sum - Magic;
    if (x >= 0 && rounded > x) --n;
    if (x < 0 && rounded < x) ++n;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(n)));
  }
  long double low = std::fmod(std::trunc(x), 4294967296.0L);
  if (low < 0) low += 4294967296.0L;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low));
}

// The largest of `start` and m[from..to]. Several running maxima instead of one: the comparisons
// no longer wait on each other, and the largest value is the same whatever the order.
float MaxOf(const float* m, int from, int to, float start) {
  int k = from;
  float r = start;
#if defined(__SSE2__)
  // maxps(a, b) is a > b ? a : b, lane by lane: the same choice as the scalar loop below.
  __m128 a = _mm_set1_ps(start), b = a;
  for (; k + 8 <= to + 1; k += 8) {
    a = _mm_max_ps(_mm_loadu_ps(m + k), a);
    b = _mm_max_ps(_mm_loadu_ps(m + k + 4), b);
  }
  float lanes[8];
  _mm_storeu_ps(lanes, a);
  _mm_storeu_ps(lanes + 4, b);
  for (const float v : lanes) r = v > r ? v : r;
#endif
  for (; k <= to; ++k) r = m[k] > r ? m[k] : r;
  return r;
}

// Scales a list of values by c, then, when their sum (taken before scaling) is above 0.01,
// normalises it to ARU over that sum and compresses it. Returns false when the sum is 0.01 or
// less: the values then stand scaled only.
template <int N>
bool NormaliseCompress(double (&v)[N], long double c, Compression kind, float Os, std::uint8_t ARU) {
  double sum = 0;
  for (const double x : v) sum = static_cast<double>(static_cast<long double>(sum) + x);
  for (double& x : v) x = static_cast<double>(x * c);
  if (!(static_cast<long double>(sum) > SumThreshold)) return false;

  float g = static_cast<float>(static_cast<long double>(ARU) / sum);
  const long double logOs = std::log(static_cast<long double>(Os));
  if (kind == Compression::SquareRoot)
    g = static_cast<float>(std::sqrt(static_cast<long double>(g)));
  else
    g = static_cast<float>(std::log(static_cast<long double>(g)) / logOs);
  for (double& x : v) {
    x = static_cast<double>(static_cast<long double>(x) * g);
    if (kind == Compression::SquareRoot)
      x = static_cast<double>(std::sqrt(static_cast<long double>(x)));
    else if (x > 1.0)
      x = static_cast<double>(std::log(static_cast<long double>(x)) / logOs);
  }
  return true;
}
}  // namespace

std::int32_t BandBin(long double edgeHz) { return Trunc32(edgeHz / HzPerBin); }

SpectrumLevels AnalyseSpectrum(const float* m, Compression kind, float Os, std::uint8_t ARU, std::uint8_t Kind,
                               const ChannelBand (&bands)[AnalysisChannels]) {
  SpectrumLevels out{};

  double bars[AnalysisBars];
  for (int i = 0; i < AnalysisBars; ++i) {
    // The last bar also takes in the always-zero entry past the spectrum, so it is never below 0.
    const float start = (i == AnalysisBars - 1) ? 0.0f : m[BarFirstBin[i]];
    bars[i] = MaxOf(m, BarFirstBin[i], BarFirstBin[i + 1] - 1, start);
  }
  const long double barScale = kind == Compression::SquareRoot ? 100.0L : 1000.0L;
  NormaliseCompress(bars, barScale, kind, Os, ARU);
  for (int i = 0; i < AnalysisBars; ++i) out.Bars[i] = Trunc32(static_cast<long double>(Kind) * bars[i]);

  double channels[AnalysisChannels];
  for (int c = 0; c < AnalysisChannels; ++c) {
    const std::int32_t lo = BandBin(bands[c].FreqMin);
    const std::int32_t hi = BandBin(bands[c].FreqMax);
    float top = 0.0f;
    if (hi >= lo) {
      // Bin 0 (the constant component) never counts; there are no bins past 2047.
      const std::int32_t from = lo < 1 ? 1 : lo;
      const std::int32_t to = hi > AnalysisBins - 1 ? AnalysisBins - 1 : hi;
      top = MaxOf(m, from, to, 0.0f);
    }
    channels[c] = top;
  }
  const long double channelScale = kind == Compression::SquareRoot ? 10.0L : 100.0L;
  if (NormaliseCompress(channels, channelScale, kind, Os, ARU)) {
    for (int c = 0; c < AnalysisChannels; ++c)
      out.Channels[c] = Trunc32(static_cast<long double>(bands[c].Uroven) * channels[c]);
  }
  return out;
}
