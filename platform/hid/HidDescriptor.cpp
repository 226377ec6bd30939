#include "hid/HidDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {
// Limits the Linux HID core enforces; a descriptor beyond them is not one a device could use.
constexpr std::uint32_t kMaxReportSize = 256;     // bits per field
constexpr std::uint32_t kMaxReportCount = 12288;  // fields per main item
constexpr std::uint64_t kMaxReportBytes = 16384;

struct Globals {
  std::uint32_t reportSize = 0, reportCount = 0, reportId = 0;
};

// Per report ID. Input reports count only towards the size limit.
struct Totals {
  std::uint64_t inputBits = 0, outputBits = 0;
};

// The longest output report in bytes, plus one for the report-ID byte; 0 when there is none.
std::uint16_t longestOutput(const std::map<std::uint32_t, Totals>& reports) {
  std::uint64_t bytes = 0;
  for (const auto& [id, t] : reports) bytes = std::max(bytes, (t.outputBits + 7) / 8);
  return bytes ? std::uint16_t(bytes + 1) : 0;
}
}  // namespace

HidReportLayout ParseReportDescriptor(const std::uint8_t* data, std::size_t size) {
  HidReportLayout bad;
  if (!data || size == 0) return bad;

  Globals g;
  std::vector<Globals> stack;
  std::map<std::uint32_t, Totals> reports;
  int depth = 0;
  bool usesIds = false, mainBeforeId = false;

  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t prefix = data[i];
    if (prefix == 0xFE) {  // long item: size byte, tag byte, data; no long items are defined
      if (size - i < 3) return bad;
      const std::size_t len = data[i + 1];
      if (size - i - 3 < len) return bad;
      i += 3 + len;
      continue;
    }
    const std::size_t len = (prefix & 3) == 3 ? 4 : (prefix & 3);
    const int type = (prefix >> 2) & 3, tag = prefix >> 4;
    if (size - i - 1 < len) return bad;
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < len; ++k) value |= std::uint32_t(data[i + 1 + k]) << (8 * k);
    i += 1 + len;

    if (type == 0) {  // main
      switch (tag) {
        case 8:     // Input
        case 9:     // Output
        case 11: {  // Feature
          if (usesIds && g.reportId == 0) return bad;
          if (!usesIds) mainBeforeId = true;
          const std::uint64_t bits = std::uint64_t(g.reportSize) * g.reportCount;
          Totals& t = reports[g.reportId];
          if (tag == 8) t.inputBits += bits;
          if (tag == 9) t.outputBits += bits;
          if ((t.inputBits + 7) / 8 > kMaxReportBytes || (t.outputBits + 7) / 8 > kMaxReportBytes) return bad;
          break;
        }
        case 10: ++depth; break;  // Collection
        case 12:                  // End Collection
          if (--depth < 0) return bad;
          break;
        default: return bad;
      }
    } else if (type == 1) {  // global
      switch (tag) {
        case 7:
          if (value > kMaxReportSize) return bad;
          g.reportSize = value;
          break;
        case 8:
          // Reports before the first ID would go out without one: no device can mix the two.
          if (value == 0 || value > 255 || mainBeforeId) return bad;
          g.reportId = value;
          usesIds = true;
          break;
        case 9:
          if (value > kMaxReportCount) return bad;
          g.reportCount = value;
          break;
        case 10: stack.push_back(g); break;  // Push
        case 11:                             // Pop
          if (stack.empty()) return bad;
          g = stack.back();
          stack.pop_back();
          break;
        default: break;  // usage page, logical and physical extents, unit: no bearing on lengths
      }
    } else if (type == 3) {
      return bad;  // reserved item type
    }
    // type 2 (local items: usages, designators, strings, delimiters) do not change lengths
  }
  if (depth != 0) return bad;

  HidReportLayout r;
  r.valid = true;
  r.usesReportIds = usesIds;
  r.outputReportLength = longestOutput(reports);
  return r;
}
