#pragma once
// "set.dat" as the tests write and check it.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "CommonTypes.h"
#include "Files.h"
#include "Locale.h"

namespace velmora_test {

// The file of defaults as the tests know it: bytes of their own (tests/settings/corpus), not
// made from the program's table, so that a wrong default there fails a test.
std::string DefaultSettingsFileBytes();
// Its lines, without their ends.
std::vector<std::string> DefaultSettingsLines();
// The values its lines stand for.
TSettings DefaultSettings();
// The lines as the file holds them, each ending CR LF.
std::string SettingsText(const std::vector<std::string>& lines);

// The field of a file line (1 to 30) as a number wide enough for every field: floats and 32-bit
// values are exact in it.
long double SettingsField(const TSettings& s, int line);
// Every field of got as in want; a failure names the field and its line.
void ExpectSameSettings(const TSettings& got, const TSettings& want, const std::string& where = {});

// Entries of the current folder other than "set.dat": a save must leave no temporary behind.
QStringList Leftovers();

// A test of the settings file: an empty folder of its own as the current directory, the point as
// separator to begin with, and the file closed again at the end whatever the test left open.
class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path() const { return folder_.path(); }

 private:
  TempCurrentDir folder_;
  SeparatorScope separator_{false};
};

}  // namespace velmora_test
