#pragma once
#include <cstdint>

#include "CommonTypes.h"

// HID output report: report ID 0 and sixteen data bytes, the device's whole state.
struct ControlReport {
  std::uint8_t ReportID;
  std::uint8_t ColorR, ColorG, ColorY, ColorB;
  std::uint8_t FonR, FonG, FonY, FonB;
  std::uint8_t Mode;
  std::uint8_t ZadMax, ZadMin, ZadT;
  std::uint8_t ZatHi, ZatLo;  // 16-bit values travel high byte first
  std::uint8_t ZatFHi, ZatFLo;
};
static_assert(sizeof(ControlReport) == 17, "the device's output report is 17 bytes");

// HID input report: report ID and at least eight data bytes.
struct StatusReport {
  std::uint8_t ReportID;
  std::uint8_t ColorR, ColorG, ColorY, ColorB;  // brightnesses now
  std::uint8_t Delay;                           // current transition delay, x 255 ms
  std::uint8_t FwMajor, FwMinor;
  std::uint8_t Reserved;
};
static_assert(sizeof(StatusReport) == 9);

// Builds the report from the state at the moment of the call.
ControlReport BuildControlReport(const TSettings& s, std::uint8_t mode);
