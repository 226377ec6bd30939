// AnalyseSpectrum: the numbers of one tick, as a table of spectra and settings with the levels
// and channel integers they must give.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Analysis.h"

namespace {

struct Case {
  std::string name;
  Compression kind = Compression::SquareRoot;
  std::map<int, float> m;  // bins that are not 0
  std::uint8_t Kind = 50;
  std::uint8_t ARU = 5;
  float Os = 2.0f;
  // Bands red, yellow, green, blue with their levels; the usual ones unless a case says otherwise.
  ChannelBand bands[4] = {{1, 540, 2}, {540, 1500, 2}, {1500, 3000, 2}, {3000, 10000, 1}};
  std::map<int, std::int32_t> bars;  // bar number (1..16) -> level; every other bar 0
  std::int32_t channels[4] = {0, 0, 0, 0};
};

Case Base(std::string name) {
  Case c;
  c.name = std::move(name);
  return c;
}

std::vector<Case> Cases() {
  std::vector<Case> t;
  auto add = [&](Case c) { t.push_back(std::move(c)); };

  add(Base("silence"));
  {
    Case c = Base("root_bar1_kind5");
    c.m = {{1, 0.0625f}};
    c.Kind = 5;
    c.bars = {{1, 37}};       // sqrt(6.25 * 8.944272) = 7.4767
    c.channels[ChanRed] = 4;  // sqrt(0.625 * 8.944272) = 2.364354, level 2
    add(c);
  }
  {
    Case c = Base("root_bar1_kind50");
    c.m = {{1, 0.0625f}};
    c.bars = {{1, 373}};
    c.channels[ChanRed] = 4;
    add(c);
  }
  for (auto [level, n] : {std::pair{107, 252}, {108, 255}, {109, 257}}) {
    Case c = Base("root_red_level" + std::to_string(level));
    c.m = {{1, 0.0625f}};
    c.bands[ChanRed].Uroven = level;
    c.bars = {{1, 373}};
    c.channels[ChanRed] = n;
    add(c);
  }
  {
    Case c = Base("log_bar1_kind5");
    c.kind = Compression::Logarithm;
    c.m = {{1, 0.0625f}};
    c.Kind = 5;
    c.bars = {{1, 43}};        // log2(62.5 * log2(80)) = log2(395.12) = 8.626
    c.channels[ChanRed] = 10;  // log2(6.25 * 6.321928) = 5.30422, level 2
    add(c);
  }
  {
    Case c = Base("log_bar1_kind50");
    c.kind = Compression::Logarithm;
    c.m = {{1, 0.0625f}};
    c.bars = {{1, 431}};
    c.channels[ChanRed] = 10;
    add(c);
  }
  {
    Case c = Base("root_sum_below_threshold");
    c.m = {{1, 0.0078125f}};
    c.bars = {{1, 39}};  // the scaled value 0.78125 stands without gain
    add(c);
  }
  {
    Case c = Base("log_sum_below_threshold");
    c.kind = Compression::Logarithm;
    c.m = {{1, 0.0078125f}};
    c.bars = {{1, 390}};  // 7.8125
    add(c);
  }
  {
    Case c = Base("log_sum_above_aru");
    c.kind = Compression::Logarithm;
    c.ARU = 1;
    c.m = {{1, 2.0f}};
    c.bars = {{1, -100000}};  // 2000 * log2(0.5), never compressed
    c.channels[ChanRed] = -400;
    add(c);
  }
  {
    Case c = Base("log_sum_equals_aru");
    c.kind = Compression::Logarithm;
    c.ARU = 1;
    c.m = {{1, 1.0f}};
    add(c);
  }
  {
    Case c = Base("bin0_only");
    c.m = {{0, 1.0f}};
    c.bands[ChanRed] = {1, 5, 2};  // bins 0..0
    add(c);
  }
  {
    // Bin 0 is loud, yet a band of 1..5 Hz stays dark while another band gets its share alone.
    Case c = Base("bin0_never_counts");
    c.m = {{0, 1.0f}, {1000, 0.0625f}};
    c.bands[ChanRed] = {1, 5, 2};
    c.bars = {{14, 373}};
    c.channels[ChanBlue] = 2;
    add(c);
  }
  {
    Case c = Base("bin100_in_two_bands");
    c.m = {{100, 0.0625f}};
    c.bars = {{9, 373}};
    c.channels[ChanRed] = 3;  // sum 0.125, gain sqrt(40): sqrt(0.625 * 6.3245554) = 1.98818
    c.channels[ChanYellow] = 3;
    add(c);
  }
  {
    Case c = Base("high_edge_below_low_edge");
    c.m = {{100, 0.0625f}, {120, 0.0625f}};
    c.bands[ChanRed] = {650, 540, 2};  // bins 120 and 100
    c.bands[ChanYellow] = {1500, 3000, 2};
    c.bars = {{9, 314}, {10, 314}};  // sum 0.125: 50 * sqrt(6.25 * sqrt(40))
    add(c);
  }
  {
    Case c = Base("edges_in_one_bin");
    c.m = {{100, 0.0625f}};
    c.bands[ChanRed] = {541, 540, 2};  // both bin 100
    c.bands[ChanYellow] = {1500, 3000, 2};
    c.bars = {{9, 373}};
    c.channels[ChanRed] = 4;
    add(c);
  }
  {
    Case c = Base("edge_5383_is_bin_999");
    c.m = {{999, 0.0625f}};
    c.bands[ChanBlue] = {5383, 10000, 1};
    c.bars = {{14, 373}};
    c.channels[ChanBlue] = 2;
    add(c);
  }
  {
    Case c = Base("edge_5384_is_bin_1000");
    c.m = {{999, 0.0625f}};
    c.bands[ChanBlue] = {5384, 10000, 1};
    c.bars = {{14, 373}};
    add(c);
  }
  {
    Case c = Base("level_0");
    c.m = {{1, 0.0625f}};
    c.bands[ChanRed].Uroven = 0;
    c.bars = {{1, 373}};
    add(c);
  }
  {
    // A hand-edited file: a high edge past the spectrum ends the band at bin 2047, and a band
    // starting past it is empty. Bar 16 takes bin 2047.
    Case c = Base("edges_past_spectrum");
    c.m = {{2047, 0.0625f}};
    c.bands[ChanGreen] = {12000, 20000, 2};
    c.bands[ChanBlue] = {3000, 20000, 1};
    c.bars = {{16, 373}};
    c.channels[ChanBlue] = 2;
    add(c);
  }
  {
    // Logarithm base 1 from a hand-edited file: every logarithm divides by 0; nothing lights.
    Case c = Base("log_base_1");
    c.kind = Compression::Logarithm;
    c.Os = 1.0f;
    c.m = {{1, 0.0625f}};
    add(c);
  }
  {
    // Gain-control coefficient 0 from a hand-edited file: the logarithm of a zero gain.
    Case c = Base("log_aru_0");
    c.kind = Compression::Logarithm;
    c.ARU = 0;
    c.m = {{1, 0.0625f}, {100, 0.5f}};
    add(c);
  }
  {
    Case c = Base("root_aru_0");
    c.ARU = 0;
    c.m = {{1, 0.0625f}};
    add(c);
  }
  return t;
}

class AnalyseSpectrumTable : public ::testing::TestWithParam<Case> {};

TEST_P(AnalyseSpectrumTable, GivesTheLevels) {
  const Case& c = GetParam();
  std::vector<float> m(AnalysisBins, 0.0f);
  for (auto [bin, v] : c.m) m[bin] = v;
  const SpectrumLevels r = AnalyseSpectrum(m.data(), c.kind, c.Os, c.ARU, c.Kind, c.bands);
  for (int i = 0; i < AnalysisBars; ++i) {
    const auto it = c.bars.find(i + 1);
    EXPECT_EQ(r.Bars[i], it == c.bars.end() ? 0 : it->second) << "bar " << i + 1;
  }
  for (int ch = 0; ch < AnalysisChannels; ++ch) EXPECT_EQ(r.Channels[ch], c.channels[ch]) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(Examples, AnalyseSpectrumTable, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return test.param.name; });

// The band-edge conversion: for every whole edge up to past the top of the spectrum (11025 Hz),
// the largest n with 5383 n < 1000 e.
TEST(BandBin, IsTheLargestBinBelowTheEdge) {
  const std::map<int, int> examples = {{1, 0},      {5, 0},      {6, 1},       {540, 100},    {1500, 278},
                                       {3000, 557}, {5383, 999}, {5384, 1000}, {10000, 1857}, {10500, 1950}};
  for (auto [e, n] : examples) EXPECT_EQ(BandBin(e), n) << e << " Hz";
  // Hand-edited edges: toward zero below 0 too, and only the low 32 bits of a huge bin.
  EXPECT_EQ(BandBin(-10), -1);
  EXPECT_EQ(BandBin(-5383), -999);
  EXPECT_EQ(BandBin(5.383L * 0x1p31L), INT32_MIN);
  EXPECT_EQ(BandBin(5.383L * (0x1p40L + 0x1p20L)), 1 << 20);
  EXPECT_EQ(BandBin(5.383L * (0x1p70L + 0x1p21L)), 1 << 21);
  EXPECT_EQ(BandBin(-5.383L * (0x1p70L + 0x1p21L)), -(1 << 21));
  for (long long e = 1; e <= 11100; ++e) {
    long long n = 0;
    while (5383 * (n + 1) < 1000 * e) ++n;
    ASSERT_EQ(BandBin(static_cast<long double>(e)), n) << e << " Hz";
  }
}

// A sum that is exactly the double nearest to 0.01 lies above the extended 0.01 and is normalised.
TEST(AnalyseSpectrumThreshold, DoubleNearestToOneHundredthIsAbove) {
  const double target = 0.01;
  // Three floats whose running double sum is exactly that double: its 53 significant bits split
  // 24 + 24 + 5.
  float a = static_cast<float>(target);
  if (a > target) a = std::nextafter(a, 0.0f);
  const double r1 = target - a;
  float b = static_cast<float>(r1);
  if (b > r1) b = std::nextafter(b, 0.0f);
  const double r2 = r1 - b;
  const float c = static_cast<float>(r2);
  ASSERT_EQ(static_cast<double>(c), r2);
  ASSERT_EQ(static_cast<double>(a) + b + c, target);

  std::vector<float> m(AnalysisBins, 0.0f);
  m[1] = a;  // bar 1
  m[3] = b;  // bar 2
  m[6] = c;  // bar 3
  const ChannelBand bands[4] = {{1, 540, 2}, {540, 1500, 2}, {1500, 3000, 2}, {3000, 10000, 1}};
  const SpectrumLevels r = AnalyseSpectrum(m.data(), Compression::SquareRoot, 2.0f, 5, 50, bands);
  // Normalised: 50 * sqrt(1.0 * sqrt(500)) = 236; left scaled it would be 49.
  EXPECT_EQ(r.Bars[0], 236);
  // The red band holds only bins 1..100, whose largest magnitude (a) is below 0.01 on its own.
  EXPECT_EQ(r.Channels[ChanRed], 0);
}

}  // namespace
