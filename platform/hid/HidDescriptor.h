#pragma once
#include <cstddef>
#include <cstdint>

// What the controller needs from a HID report descriptor: whether reports carry a leading
// report-ID byte, and the output report length as Windows' HID capabilities give it (the
// longest output report in bytes plus one for the report-ID byte, which is sent even when the
// device declares no IDs).
struct HidReportLayout {
  bool valid = false;  // false: empty, truncated or malformed descriptor
  bool usesReportIds = false;
  std::uint16_t outputReportLength = 0;  // bytes including the report-ID byte; 0 when none
};

// Never reads beyond size. An invalid descriptor gives an output report length of 0.
HidReportLayout ParseReportDescriptor(const std::uint8_t* data, std::size_t size);
