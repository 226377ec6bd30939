#pragma once
// The two sets of settings the writer process saves in turn; they differ on every line, and the
// second one makes some lines longer, so a file cut short or mixed shows.
#include "CommonTypes.h"
#include "SettingsFileIO.h"

namespace velmora_test {

inline TSettings WriterSettings(int which) {
  TSettings s{};
  const bool b = which != 0;
  s.ColorR = b ? 255 : 1;
  s.ColorG = b ? 254 : 2;
  s.ColorY = b ? 253 : 3;
  s.ColorB = b ? 252 : 4;
  s.FonR = b ? 251 : 5;
  s.FonG = b ? 250 : 6;
  s.FonY = b ? 249 : 7;
  s.FonB = b ? 248 : 8;
  s.ZadMax = b ? 247 : 9;
  s.ZadMin = b ? 246 : 10;
  s.ZadT = b ? 245 : 11;
  s.Kind = b ? 244 : 12;
  s.Sleep = b ? 243 : 13;
  s.ARU = b ? 242 : 14;
  s.Zat = b ? 65535 : 15;
  s.Os = b ? 1.1f : 2.5f;
  s.TipComp = b ? 1 : 0;
  s.UrovenR = b ? -2147483647 : 18;
  s.UrovenG = b ? 2147483647 : 19;
  s.UrovenY = b ? -300 : 20;
  s.UrovenB = b ? 123456789 : 21;
  s.FreqMinR = b ? 10500 : 22;
  s.FreqMaxR = b ? 10000 : 23;
  s.FreqMinG = b ? 9999 : 24;
  s.FreqMaxG = b ? 8888 : 25;
  s.FreqMinY = b ? 7777 : 26;
  s.FreqMaxY = b ? 6666 : 27;
  s.FreqMinB = b ? 5555 : 28;
  s.FreqMaxB = b ? 4444 : 29;
  s.ZatF = b ? 65534 : 30;
  return s;
}

}  // namespace velmora_test
