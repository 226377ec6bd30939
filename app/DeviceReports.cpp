/*
 * Copies the current settings and the given mode, field by field, into the 17-byte output report
 * the device receives.
 */
#include "DeviceReports.h"

#include <cstdint>

ControlReport BuildControlReport(const TSettings& s, std::uint8_t mode) {
  ControlReport r{};
  r.ReportID = 0;
  r.ColorR = s.ColorR;
  r.ColorG = s.ColorG;
  r.ColorY = s.ColorY;
  r.ColorB = s.ColorB;
  r.FonR = s.FonR;
  r.FonG = s.FonG;
  r.FonY = s.FonY;
  r.FonB = s.FonB;
  r.Mode = mode;
  r.ZadMax = s.ZadMax;
  r.ZadMin = s.ZadMin;
  r.ZadT = s.ZadT;
  // Sixteen-bit values go high byte first: a fade of 300 sends 1, then 44.
  r.ZatHi = std::uint8_t(s.Zat >> 8);
  r.ZatLo = std::uint8_t(s.Zat & 0xFF);
  r.ZatFHi = std::uint8_t(s.ZatF >> 8);
  r.ZatFLo = std::uint8_t(s.ZatF & 0xFF);
  return r;
}
