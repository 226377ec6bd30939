// The five mode buttons: state after every switch, the re-read of "set.dat", the analysis
// timer's schedule, and a bad file met on the way.
#include <QElapsedTimer>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "PanelHarness.h"
#include "PanelState.h"
#include "SettingsFileIO.h"
#include "SettingsFiles.h"

using namespace velmora_test;

namespace {

// A saved file; line 9 (the maximum delay) is what the tests change to see a re-read.
std::vector<std::string> SavedLines(int zadMax = 30) {
  return {"10",   "20",   "30", "40",  "50",  "60",  "70",   "80",   std::to_string(zadMax),
          "3",    "7",    "40", "20",  "9",   "500", "2.5",  "0",    "3",
          "4",    "5",    "6",  "100", "600", "700", "1700", "1800", "2900",
          "3100", "9000", "700"};
}

struct Row {
  const char* caption;
  SpeedButton* TfrmMain::*button;
  std::uint8_t mode;
  bool rereads;
  bool timer;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"Автомат", &TfrmMain::cmdAvt, 1, false, false},   {"Ручной", &TfrmMain::cmdRuc, 2, true, false},
      {"ЦМУ", &TfrmMain::cmdCmu, 3, true, true},         {"По времени", &TfrmMain::cmdTime, 4, true, false},
      {"Выключить", &TfrmMain::cmdOff, 0, false, false},
  };
  return rows;
}

class Modes : public PanelHarness {
 protected:
  // Reports written from the moment the button is released, that is by its click handler alone.
  void ClickAndRecord(SpeedButton* b) {
    sim->clearWrites();
    auto c = QObject::connect(b, &QAbstractButton::released, [this] { sim->clearWrites(); });
    Click(b);
    QObject::disconnect(c);
  }

  void ExpectRow(const Row& r) {
    TfrmMain& w = *win;
    EXPECT_EQ(Mode, r.mode);
    for (const Row& o : Rows()) {
      SpeedButton* b = w.*(o.button);
      EXPECT_EQ(b->isDown(), &o == &r) << o.caption;
      EXPECT_EQ(b->fontColor(), &o == &r ? clRed : clBlack) << o.caption;
    }
    const bool manual = r.mode == 2, timed = r.mode == 4, cmu = r.mode == 3, automatic = r.mode == 1;
    for (ColorTrackBar* t : {w.tbR, w.tbG, w.tbY, w.tbB}) EXPECT_EQ(t->isEnabled(), manual);
    for (Digits* d : {w.edR, w.edG, w.edY, w.edB}) EXPECT_EQ(d->isEnabled(), manual);
    EXPECT_EQ(w.tbT->isEnabled(), timed);
    EXPECT_EQ(w.lblT->isEnabled(), timed);
    EXPECT_EQ(w.gbUroven->isEnabled(), cmu);
    EXPECT_EQ(w.rgZad->isEnabled(), automatic);
    EXPECT_EQ(w.gbZad->isEnabled(), automatic);
    EXPECT_EQ(w.TimerRender->isActive(), r.timer);
    if (!timed) {
      EXPECT_EQ(w.tbT->position(), 1);
    }
    if (!manual) {
      EXPECT_EQ(w.tbR->position(), 0);
    }
    if (!cmu) {
      EXPECT_EQ(w.bR->position(), 1);
    }
  }
};

// Every button from every state: its mode, its button down and red, its group alone enabled,
// the analysis running only for colour music, the file re-read only where a group is loaded
// from it, and every report of the switch carrying the new mode, the last one the whole state.
TEST_F(Modes, EveryButtonFromEveryState) {
  WriteFile("set.dat", SettingsText(SavedLines(77)));
  Start(true);
  for (const Row& from : Rows()) {
    for (const Row& to : Rows()) {
      SCOPED_TRACE(std::string(from.caption) + " -> " + to.caption);
      Click((*win).*(from.button));
      Settings.ZadMax = 1;  // the file says 77: a re-read brings that back
      ClickAndRecord((*win).*(to.button));
      ExpectRow(to);
      EXPECT_EQ(Settings.ZadMax, to.rereads ? 77 : 1);
      const auto reports = Reports();
      ASSERT_FALSE(reports.empty());
      for (const auto& rep : reports) EXPECT_EQ(rep.Mode, to.mode);
      EXPECT_EQ(reports.back().ZadMax, Settings.ZadMax);
      EXPECT_EQ(reports.back().ColorR, Settings.ColorR);
      EXPECT_EQ(reports.back().ZadT, Settings.ZadT);
    }
  }
}

// Without a device every switch changes the panel all the same and nothing is written.
TEST_F(Modes, NoDeviceNoReport) {
  WriteFile("set.dat", SettingsText(SavedLines()));
  Start(false);
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.caption);
    Click((*win).*(r.button));
    ExpectRow(r);
  }
  Settle(120);  // analysis ticks too
  EXPECT_TRUE(sim->writes().empty());
}

// A second "ЦМУ" leaves the running timer on its schedule; a later entry starts it again with the
// poll delay that the last tick set.
TEST_F(Modes, ColourMusicTwiceKeepsTheTimersSchedule) {
  WriteFile("set.dat", SettingsText(SavedLines()));  // poll delay 20 ms
  Start(true);
  QTimer* t = win->TimerRender;
  Click(win->cmdCmu);
  ASSERT_TRUE(t->isActive());
  EXPECT_EQ(t->interval(), 50) << "the first tick comes 50 ms after the first entry";
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  Click(win->cmdCmu);
  ASSERT_TRUE(t->isActive());
  // 30 ms have gone by: a timer that kept its schedule has at most 20 ms left, a restarted one 50.
  EXPECT_LE(t->remainingTime(), 25);

  Settle(150);
  EXPECT_EQ(t->interval(), 20) << "the ticks run at the poll delay";
  Click(win->cmdAvt);
  EXPECT_FALSE(t->isActive());
  Click(win->cmdCmu);
  EXPECT_TRUE(t->isActive());
  EXPECT_EQ(t->interval(), 20) << "a later entry waits the poll delay the last tick set";
}

// Entering manual, timed or colour-music mode again restores the saved values and drops what
// was changed since the last save.
TEST_F(Modes, EnteringAModeDropsUnsavedChanges) {
  WriteFile("set.dat", SettingsText(SavedLines()));
  Start(true);
  TfrmMain& w = *win;

  Click(w.cmdRuc);
  EXPECT_EQ(w.tbR->position(), 10);
  w.tbR->setPosition(200);
  EXPECT_EQ(Settings.ColorR, 200);
  Click(w.cmdRuc);
  EXPECT_EQ(Settings.ColorR, 10);
  EXPECT_EQ(w.tbR->position(), 10);

  Click(w.cmdTime);
  EXPECT_EQ(w.tbT->position(), 7);
  w.tbT->setPosition(60);
  EXPECT_EQ(Settings.ZadT, 60);
  Click(w.cmdTime);
  EXPECT_EQ(Settings.ZadT, 7);
  EXPECT_EQ(w.tbT->position(), 7);

  Click(w.cmdCmu);
  EXPECT_EQ(w.tbKind->value(), 40);
  EXPECT_EQ(w.bR->position(), 3);
  w.tbKind->setValue(99);
  w.bR->setPosition(150);
  EXPECT_EQ(Settings.Kind, 99);
  EXPECT_EQ(Settings.UrovenR, 150);
  Click(w.cmdCmu);
  EXPECT_EQ(Settings.Kind, 40);
  EXPECT_EQ(Settings.UrovenR, 3);
  EXPECT_EQ(w.tbKind->value(), 40);
  EXPECT_EQ(w.bR->position(), 3);
}

// Only activation loads the delay editors: after a re-read they keep showing the unsaved value
// while the reports carry the saved one, until an editor is changed again.
TEST_F(Modes, DelayEditorsKeepUnsavedValuesWhileReportsCarrySavedOnes) {
  WriteFile("set.dat", SettingsText(SavedLines()));
  Start(true);
  TfrmMain& w = *win;
  w.spMax->setValue(60);
  EXPECT_EQ(Settings.ZadMax, 60);
  Click(w.cmdRuc);
  Click(w.cmdAvt);
  EXPECT_EQ(w.spMax->value(), 60);
  EXPECT_EQ(Settings.ZadMax, 30);
  EXPECT_EQ(LastReport().ZadMax, 30);
  w.spMin->setValue(4);
  EXPECT_EQ(LastReport().ZadMax, 30) << "changing the minimum stores only the minimum";
  EXPECT_EQ(LastReport().ZadMin, 4);
  w.spMax->setValue(61);
  EXPECT_EQ(LastReport().ZadMax, 61);
}

// Leaving a mode resets its controls but not the values behind them.
TEST_F(Modes, LeavingAModeKeepsItsStoredValues) {
  WriteFile("set.dat", SettingsText(SavedLines()));
  Start(true);
  TfrmMain& w = *win;
  Click(w.cmdRuc);
  w.tbG->setPosition(123);
  Click(w.cmdAvt);
  EXPECT_EQ(w.tbG->position(), 0);
  EXPECT_FALSE(w.tbG->isEnabled());
  EXPECT_EQ(Settings.ColorG, 123);
  EXPECT_EQ(LastReport().ColorG, 123) << "automatic mode sends the last manual brightness";

  Click(w.cmdTime);
  w.tbT->setPosition(40);
  Click(w.cmdOff);
  EXPECT_EQ(w.tbT->position(), 1);
  EXPECT_EQ(w.lblT->text(), QStringLiteral("0,3 сек"));
  EXPECT_EQ(Settings.ZadT, 40);
  EXPECT_EQ(LastReport().Mode, 0);
  EXPECT_EQ(LastReport().ZadT, 40);
}

// A bad value met on "Ручной": the mode and the button change, nothing else does; the error is
// shown, and the file is closed again so "Сохранить" can replace it.
TEST_F(Modes, BadFileOnManualStopsTheSwitch) {
  WriteFile("set.dat", SettingsText(SavedLines()));
  Start(true);
  TfrmMain& w = *win;
  std::vector<std::string> bad = SavedLines();
  bad[0] = "11";
  bad[4] = "fifty";
  WriteFile("set.dat", SettingsText(bad));
  sim->clearWrites();

  Click(w.cmdRuc);
  EXPECT_EQ(Mode, 2);
  EXPECT_TRUE(w.cmdRuc->isDown());
  EXPECT_EQ(w.cmdRuc->fontColor(), clRed);
  EXPECT_EQ(w.cmdAvt->fontColor(), clBlack);
  EXPECT_TRUE(w.rgZad->isEnabled()) << "the groups of automatic mode stay enabled";
  EXPECT_FALSE(w.tbR->isEnabled());
  EXPECT_TRUE(Reports().empty());
  ASSERT_EQ(boxes.errors().size(), 1u);
  EXPECT_EQ(boxes.errors()[0].text, QStringLiteral("'fifty' is not a valid integer value"));
  EXPECT_EQ(boxes.errors()[0].icon, QMessageBox::Critical);
  EXPECT_FALSE(SettingsFileIsOpen());
  EXPECT_EQ(Settings.ColorR, 11) << "the lines before the bad one are in force";

  // "Автомат" reads nothing and completes; "ЦМУ" stops the same way.
  Click(w.cmdAvt);
  EXPECT_EQ(Mode, 1);
  EXPECT_FALSE(Reports().empty());
  sim->clearWrites();
  Click(w.cmdCmu);
  EXPECT_EQ(boxes.errors().size(), 2u);
  EXPECT_FALSE(w.TimerRender->isActive());
  EXPECT_TRUE(Reports().empty());

  // "Сохранить" can write the file now.
  ASSERT_TRUE(w.cmdSave->isEnabled());
  Click(w.cmdSave);
  EXPECT_EQ(boxes.errors().size(), 2u);
  EXPECT_EQ(ReadFile("set.dat"), SettingsFileText(Settings));
  Click(w.cmdRuc);
  EXPECT_EQ(boxes.errors().size(), 2u);
  EXPECT_EQ(Mode, 2);
  EXPECT_TRUE(w.tbR->isEnabled());
  EXPECT_EQ(w.tbR->position(), 11);
  boxes.clear();
}

}  // namespace
