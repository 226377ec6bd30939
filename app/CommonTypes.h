#pragma once
// What the settings file and the panel both speak of: the settings record and the modes.
#include <cstdint>

// Operating mode of the device; byte 9 of the control report. Not saved.
enum ModeValue : std::uint8_t { ModeOff = 0, ModeAuto = 1, ModeManual = 2, ModeCmu = 3, ModeTimed = 4 };

// The thirty persistent values of "set.dat", declared in file-line order with the widths they
// are stored in. A plain record: no constructor, no validation; a field may hold any value of
// its width (the file reader checks no range).
struct TSettings {
  std::uint8_t ColorR, ColorG, ColorY, ColorB;      // 1-4   channel outputs
  std::uint8_t FonR, FonG, FonY, FonB;              // 5-8   background colour in pauses
  std::uint8_t ZadMax, ZadMin;                      // 9-10  automatic-mode delays, x 255 ms
  std::uint8_t ZadT;                                // 11    timed-mode transition, x 255 ms
  std::uint8_t Kind;                                // 12    indicator gain
  std::uint8_t Sleep;                               // 13    poll delay, ms
  std::uint8_t ARU;                                 // 14    gain-control coefficient
  std::uint16_t Zat;                                // 15    colour fade
  float Os;                                         // 16    logarithm base
  std::uint8_t TipComp;                             // 17    0 square root, 1 logarithm
  std::int32_t UrovenR, UrovenG, UrovenY, UrovenB;  // 18-21 channel levels
  long double FreqMinR, FreqMaxR;                   // 22-23 band edges, Hz (80-bit extended)
  long double FreqMinG, FreqMaxG;                   // 24-25
  long double FreqMinY, FreqMaxY;                   // 26-27
  long double FreqMinB, FreqMaxB;                   // 28-29
  std::uint16_t ZatF;                               // 30    background switch-on delay
};
