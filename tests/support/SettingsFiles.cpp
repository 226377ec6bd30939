/*
 * Reads the tests' own file of defaults and compares settings field by field.
 * DefaultSettingsFileBytes reads the file once per process, DefaultSettingsLines splits it at CR
 * LF into 30 lines, and DefaultSettings turns those into a TSettings by plain integer parsing.
 * SettingsField maps a 1-based file line to its field, which ExpectSameSettings walks together
 * with kFieldNames to name the field in a failure. SettingsFolderTest gives each test a temporary
 * current folder and closes the settings file afterwards if the test left it open.
 */
#include "SettingsFiles.h"

#include <QDir>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SettingsFileIO.h"

namespace velmora_test {
namespace {
// Field names in file-line order, index line - 1; an entry out of order would mislabel a failure
// message.
const char* const kFieldNames[30] = {"ColorR",   "ColorG",   "ColorY",   "ColorB",   "FonR",     "FonG",
                                     "FonY",     "FonB",     "ZadMax",   "ZadMin",   "ZadT",     "Kind",
                                     "Sleep",    "ARU",      "Zat",      "Os",       "TipComp",  "UrovenR",
                                     "UrovenG",  "UrovenY",  "UrovenB",  "FreqMinR", "FreqMaxR", "FreqMinG",
                                     "FreqMaxG", "FreqMinY", "FreqMaxY", "FreqMinB", "FreqMaxB", "ZatF"};
}  // namespace

std::string DefaultSettingsFileBytes() {
  // Read once per process; an unreadable file stays an empty string, and the check below then
  // fails every test that calls this, not just the first.
  static const std::string bytes = ReadFile(VELMORA_DEFAULTS_FILE);
  EXPECT_FALSE(bytes.empty()) << "cannot read " << VELMORA_DEFAULTS_FILE;
  return bytes;
}

std::vector<std::string> DefaultSettingsLines() {
  const std::string bytes = DefaultSettingsFileBytes();
  std::vector<std::string> lines;
  // Only text followed by CR LF becomes a line: "1\r\n2" yields the single line "1", and a file
  // with bare LF ends yields none.
  for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  EXPECT_EQ(lines.size(), 30u) << VELMORA_DEFAULTS_FILE;
  // Pads with "0" or truncates to exactly 30, so DefaultSettings can index 0 to 29 after the count
  // failure is recorded.
  lines.resize(30, "0");
  return lines;
}

TSettings DefaultSettings() {
  // Plain whole numbers, read without the program's own conversions.
  const std::vector<std::string> lines = DefaultSettingsLines();
  std::int32_t v[30];
  // std::stoi throws on a line that does not start with a number, reads "3.5" as 3, and throws for
  // values outside int.
  for (std::size_t i = 0; i < 30; ++i) v[i] = std::stoi(lines[i]);
  TSettings s{};
  s.ColorR = v[0];
  s.ColorG = v[1];
  s.ColorY = v[2];
  s.ColorB = v[3];
  s.FonR = v[4];
  s.FonG = v[5];
  s.FonY = v[6];
  s.FonB = v[7];
  s.ZadMax = v[8];
  s.ZadMin = v[9];
  s.ZadT = v[10];
  s.Kind = v[11];
  s.Sleep = v[12];
  s.ARU = v[13];
  s.Zat = v[14];
  // Os is a float; its line is still read as a whole number and converted.
  s.Os = float(v[15]);
  s.TipComp = v[16];
  s.UrovenR = v[17];
  s.UrovenG = v[18];
  s.UrovenY = v[19];
  s.UrovenB = v[20];
  s.FreqMinR = v[21];
  s.FreqMaxR = v[22];
  s.FreqMinG = v[23];
  s.FreqMaxG = v[24];
  s.FreqMinY = v[25];
  s.FreqMaxY = v[26];
  s.FreqMinB = v[27];
  s.FreqMaxB = v[28];
  s.ZatF = v[29];
  return s;
}

std::string SettingsText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A line outside 1 to 30 falls through to NaN, which never compares equal, so ExpectSameSettings
// would report it as a mismatch.
long double SettingsField(const TSettings& s, int line) {
  switch (line) {
    case 1: return s.ColorR;
    case 2: return s.ColorG;
    case 3: return s.ColorY;
    case 4: return s.ColorB;
    case 5: return s.FonR;
    case 6: return s.FonG;
    case 7: return s.FonY;
    case 8: return s.FonB;
    case 9: return s.ZadMax;
    case 10: return s.ZadMin;
    case 11: return s.ZadT;
    case 12: return s.Kind;
    case 13: return s.Sleep;
    case 14: return s.ARU;
    case 15: return s.Zat;
    case 16: return s.Os;
    case 17: return s.TipComp;
    case 18: return s.UrovenR;
    case 19: return s.UrovenG;
    case 20: return s.UrovenY;
    case 21: return s.UrovenB;
    case 22: return s.FreqMinR;
    case 23: return s.FreqMaxR;
    case 24: return s.FreqMinG;
    case 25: return s.FreqMaxG;
    case 26: return s.FreqMinY;
    case 27: return s.FreqMaxY;
    case 28: return s.FreqMinB;
    case 29: return s.FreqMaxB;
    case 30: return s.ZatF;
  }
  return NAN;
}

void ExpectSameSettings(const TSettings& got, const TSettings& want, const std::string& where) {
  // The separator ", " is added only when `where` is not empty, so a bare failure ends with the
  // line number.
  for (int line = 1; line <= 30; ++line)
    EXPECT_EQ(SettingsField(got, line), SettingsField(want, line))
        << kFieldNames[line - 1] << " (line " << line << ")" << (where.empty() ? "" : ", ") << where;
}

QStringList Leftovers() {
  // Hidden entries are listed too, so a hidden temporary file also shows; "." and ".." are left
  // out.
  QStringList l = QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  l.removeAll(QString::fromLatin1(SettingsFileName));
  return l;
}

void SettingsFolderTest::SetUp() { ASSERT_TRUE(folder_.ok()); }

void SettingsFolderTest::TearDown() {
  // Closes only when still open, so a test that closed the file itself is not closed twice.
  if (SettingsFileIsOpen()) CloseSettingsFile();
}

}  // namespace velmora_test
