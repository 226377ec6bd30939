// The report-descriptor reading behind OutputReportLength and the report-ID handling, against
// descriptors as real devices declare them, and broken ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Files.h"
#include "SimHidBackend.h"
#include "hid/HidDescriptor.h"
#include "hid/Hidraw.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The standard HID boot keyboard: 8-byte input, 5 LED bits + 3 padding out.
const Bytes kBootKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15,
                             0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08,
                             0x81, 0x01, 0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91,
                             0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00,
                             0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

// A keyboard with a consumer-control collection: report 1 the keyboard, report 2 media keys.
Bytes keyboardWithIds() {
  Bytes d = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01};
  d.insert(d.end(), kBootKeyboard.begin() + 6, kBootKeyboard.end());
  const Bytes consumer = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x03,
                          0x19, 0x00, 0x2A, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};
  d.insert(d.end(), consumer.begin(), consumer.end());
  return d;
}

// A vendor device with several reports: out 1 (8 bytes), out and in 2 (63 bytes), feature 3.
const Bytes kSeveralReports = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                               0x75, 0x08, 0x85, 0x01, 0x95, 0x08, 0x09, 0x01, 0x91, 0x02, 0x85, 0x02,
                               0x95, 0x3F, 0x09, 0x02, 0x91, 0x02, 0x85, 0x02, 0x95, 0x3F, 0x09, 0x02,
                               0x81, 0x02, 0x85, 0x03, 0x95, 0x64, 0x09, 0x03, 0xB1, 0x02, 0xC0};

// A vendor device with one output report of n bytes and no report IDs.
Bytes vendorOutput(std::uint8_t n) {
  return {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, n, 0x09, 0x01, 0x91, 0x02, 0xC0};
}

// Push/Pop restore the report size: 2 x 16 bits, then 4 x 8 bits after the Pop: 8 bytes out.
const Bytes kPushPop = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0xA4, 0x75,
                        0x10, 0x95, 0x02, 0x91, 0x02, 0xB4, 0x95, 0x04, 0x91, 0x02, 0xC0};

Bytes with(Bytes d, std::size_t at, std::initializer_list<std::uint8_t> put) {
  d.insert(d.begin() + std::ptrdiff_t(at), put);
  return d;
}

struct Case {
  const char* name;
  Bytes desc;
  bool valid, ids;
  int out;
};
}  // namespace

TEST(HidDescriptor, LengthsAndReportIdsOfRealDescriptors) {
  const Bytes ours = SimHid::ColourMusicDescriptor();
  const Case cases[] = {
      {"colour-music device", ours, true, false, 17},
      {"mouse (input only)", SimHid::Mouse().descriptor, true, false, 0},
      {"boot keyboard", kBootKeyboard, true, false, 2},
      {"keyboard with report IDs", keyboardWithIds(), true, true, 2},
      {"several reports, feature ignored", kSeveralReports, true, true, 64},
      {"7-byte output", vendorOutput(7), true, false, 8},
      {"63-byte output", vendorOutput(63), true, false, 64},
      {"push and pop", kPushPop, true, false, 9},
      {"a long item is skipped", with(ours, 7, {0xFE, 0x02, 0x10, 0xAA, 0xBB}), true, false, 17},
      // Input reports count towards the kernel's 16384-byte limit, not towards the output.
      {"12 KiB more input", with(ours, 7, {0x75, 0x08, 0x96, 0x00, 0x30, 0x81, 0x02}), true, false, 17},
      // Broken descriptors cannot be read: every length 0.
      {"empty", {}, false, false, 0},
      {"truncated inside an item", Bytes(ours.begin(), ours.begin() + 10), false, false, 0},
      {"truncated before End Collection", Bytes(ours.begin(), ours.end() - 1), false, false, 0},
      {"End Collection without Collection", with(ours, ours.size(), {0xC0}), false, false, 0},
      {"Pop without Push", with(ours, 7, {0xB4}), false, false, 0},
      {"report ID 0", with(ours, 7, {0x85, 0x00}), false, false, 0},
      {"main item before the first report ID", with(ours, ours.size() - 1, {0x85, 0x01, 0x91, 0x02}), false, false, 0},
      {"reserved item type", with(ours, 7, {0x0C}), false, false, 0},
      {"long item cut short", with(ours, ours.size(), {0xFE, 0x08, 0x10, 0x01}), false, false, 0},
      {"report count beyond any device", with(ours, 7, {0x97, 0x00, 0x00, 0x01, 0x00}), false, false, 0},
      {"input report beyond any device", with(ours, 7, {0x75, 0x10, 0x96, 0x00, 0x30, 0x81, 0x02}), false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HidReportLayout l = ParseReportDescriptor(c.desc.data(), c.desc.size());
    EXPECT_EQ(l.valid, c.valid);
    EXPECT_EQ(l.usesReportIds, c.ids);
    EXPECT_EQ(l.outputReportLength, c.out);
  }
}

TEST(HidDescriptor, EveryPrefixOfARealDescriptorIsSafe) {
  // Cut anywhere inside its one collection, a descriptor is read within its bounds (ASan
  // watches) and gives no length.
  const Bytes d = SimHid::ColourMusicDescriptor();
  for (std::size_t n = 0; n < d.size(); ++n) {
    const Bytes cut(d.begin(), d.begin() + std::ptrdiff_t(n));
    EXPECT_EQ(ParseReportDescriptor(cut.data(), cut.size()).outputReportLength, 0) << "cut at " << n;
  }
}

TEST(HidrawDescriptor, ReadFromTheNodesSysfsEntry) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString dir = root.path() + "/class/hidraw/hidraw7/device";
  ASSERT_TRUE(QDir().mkpath(dir));
  const Bytes ours = SimHid::ColourMusicDescriptor();
  velmora_test::WriteFile((dir + "/report_descriptor").toStdString(), std::string(ours.begin(), ours.end()));

  EXPECT_EQ(ReadHidrawReportDescriptor("/dev/hidraw7", root.path().toStdString()), ours);
  // No sysfs entry and no node: nothing, so the length reads 0.
  EXPECT_TRUE(ReadHidrawReportDescriptor("/dev/hidraw-none", root.path().toStdString()).empty());
}
