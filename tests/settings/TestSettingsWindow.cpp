// The window's settings methods and the save button, on the panel's own Settings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QMessageBox>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "Exceptions.h"
#include "Files.h"
#include "Locale.h"
#include "MessageBoxes.h"
#include "PanelState.h"
#include "SettingsFileIO.h"
#include "SettingsFiles.h"
#include "main.h"

using namespace velmora_test;

namespace {

// The panel's state from zero, and at zero again after, however the test ends.
class SettingsWindow : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    ResetPanelState();
  }
  void TearDown() override {
    ResetPanelState();
    SettingsFolderTest::TearDown();
  }
};

TEST_F(SettingsWindow, SaveButtonWritesSettingsAndReadParRestoresThem) {
  TfrmMain w;
  Settings.ColorR = 12;
  Settings.Zat = 1000;
  Settings.Os = 1.1f;
  Settings.UrovenB = -7;
  Settings.FreqMaxB = 10000;
  Settings.ZatF = 255;
  const TSettings saved = Settings;
  UseSeparator(true);
  QTest::mouseClick(w.cmdSave, Qt::LeftButton);
  EXPECT_EQ(ReadFile(SettingsFileName), SettingsFileText(saved));

  ResetPanelState();
  w.ReadPar();
  EXPECT_EQ(Settings.ColorR, 12);
  EXPECT_EQ(Settings.Os, 1.1f);
  EXPECT_EQ(Settings.UrovenB, -7);
  EXPECT_EQ(Settings.FreqMaxB, 10000.0L);
  EXPECT_EQ(Settings.ZatF, 255);
  EXPECT_FALSE(SettingsFileIsOpen());

  // The file of defaults leaves Settings as they are.
  w.NewFile();
  EXPECT_EQ(ReadFile(SettingsFileName), DefaultSettingsFileBytes());
  EXPECT_EQ(Settings.ColorR, 12);
  EXPECT_EQ(Settings.ZatF, 255);
  w.ReadPar();
  EXPECT_EQ(Settings.ColorR, 0);
  EXPECT_EQ(Settings.ZatF, 1000);
}

TEST_F(SettingsWindow, ErrorsLeaveTheMethods) {
  TfrmMain w;
  WriteFile(SettingsFileName, "1\r\n2\r\nthree\r\n");
  EXPECT_THROW(w.ReadPar(), EConvertError);
  EXPECT_EQ(Settings.ColorR, 1);
  EXPECT_EQ(Settings.ColorG, 2);
  EXPECT_TRUE(SettingsFileIsOpen());
  CloseSettingsFile();

  // The click handler shows the error in the application's error message, and writes nothing.
  MessageBoxes boxes;
  ASSERT_EQ(chmod(SettingsFileName, 0444), 0);
  Settings.ColorR = 99;
  EXPECT_THROW(w.SavePar(), EInOutError);
  w.cmdSaveClick();
  ASSERT_EQ(boxes.errors().size(), 1u);
  EXPECT_EQ(boxes.errors()[0].text, QString::fromUtf8(std::strerror(EACCES)));
  EXPECT_EQ(boxes.errors()[0].icon, QMessageBox::Critical);
  boxes.clear();
  EXPECT_EQ(ReadFile(SettingsFileName), "1\r\n2\r\nthree\r\n");
}

}  // namespace
