/*
 * Checks the byte layout BuildControlReport gives a settings record: each carried field in its own
 * byte, byte 0 left zero, and Zat and ZatF split high byte first.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "CommonTypes.h"
#include "DeviceReports.h"

TEST(ControlReport, FieldsInPlace) {
  TSettings s{};
  s.ColorR = 1;
  s.ColorG = 2;
  s.ColorY = 3;
  s.ColorB = 4;
  s.FonR = 5;
  s.FonG = 6;
  s.FonY = 7;
  s.FonB = 8;
  s.ZadMax = 10;
  s.ZadMin = 11;
  s.ZadT = 12;
  s.Zat = 0x0D0E;
  s.ZatF = 0x0F10;
  s.Kind = 99;
  s.Sleep = 98;
  s.ARU = 97;
  s.TipComp = 1;
  s.UrovenR = 300;  // not carried
  // Byte i must equal i, so the mode argument 9 lands at byte 9, between the Fon values at 5 to 8
  // and ZadMax at 10.
  const ControlReport r = BuildControlReport(s, 9);
  const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(b[i], i) << "byte " << i;
}

TEST(ControlReport, SixteenBitValuesHighByteFirst) {
  struct Case {
    std::uint16_t zat, zatF;
    std::uint8_t b13, b14, b15, b16;
  };
  for (const Case& c :
       {Case{1000, 255, 0x03, 0xE8, 0x00, 0xFF}, Case{255, 65535, 0x00, 0xFF, 0xFF, 0xFF}, Case{0, 1, 0, 0, 0, 1}}) {
    TSettings s{};
    s.Zat = c.zat;
    s.ZatF = c.zatF;
    const auto r = BuildControlReport(s, 1);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    EXPECT_EQ(b[13], c.b13);
    EXPECT_EQ(b[14], c.b14);
    EXPECT_EQ(b[15], c.b15);
    EXPECT_EQ(b[16], c.b16);
    EXPECT_EQ(b[0], 0);
  }
}
