#pragma once
#include <cstdint>

// The arithmetic of one analysis tick: a spectrum and the colour-music settings in, sixteen bar
// levels and four channel integers out. No window, no state, no device.

constexpr int AnalysisBins = 2048;  // magnitudes of bins 0..2047 of a 4096-point FFT at 22050 Hz
constexpr int AnalysisBars = 16;

enum class Compression { SquareRoot, Logarithm };

// Channels in the order the analysis takes them (and sums them).
enum AnalysisChannel { ChanRed = 0, ChanYellow = 1, ChanGreen = 2, ChanBlue = 3, AnalysisChannels = 4 };

// One channel's frequency band (edges in Hz) and its level.
struct ChannelBand {
  long double FreqMin;
  long double FreqMax;
  std::int32_t Uroven;
};

struct SpectrumLevels {
  std::int32_t Bars[AnalysisBars];
  std::int32_t Channels[AnalysisChannels];  // not clamped: 255 and up is an overload
};

// m: bins 0..2047. bands: red, yellow, green, blue.
SpectrumLevels AnalyseSpectrum(const float* m, Compression kind, float Os, std::uint8_t ARU, std::uint8_t Kind,
                               const ChannelBand (&bands)[AnalysisChannels]);

// The spectrum bin of a band edge in Hz: Trunc(edge / 5.383).
std::int32_t BandBin(long double edgeHz);
