// Level bars, parameter editors and the compression choice of the colour-music group.
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "DeviceReports.h"
#include "HandlerTrace.h"
#include "PanelHarness.h"
#include "PanelState.h"

namespace {
using namespace velmora_test;

// Each test gets a fresh harness window with the simulated device linked, so a handler that sends
// has a device to reach and a zero write count shows that the handler sent nothing.
class CmuParams : public PanelHarness {
 protected:
  // A window never shown: activation does not run and no settings file is read.
  void SetUp() override {
    PanelHarness::SetUp();
    Create(false);
    LinkDevice();
  }
};

// For each of the four level bars, the display beside it follows the bar in any mode, but the
// level field is written only in colour-music mode. The field starts at -7, which no position used
// here produces, so finding -7 afterwards proves nothing was stored.
TEST_F(CmuParams, LevelBarShowsItsPositionAndStoresOnlyInColourMusicMode) {
  struct Case {
    ColorTrackBar* TfrmMain::*bar;
    Digits* TfrmMain::*display;
    std::int32_t TSettings::*level;
    // Expected end colour of the display's gradient at positions 128 and 255: the channel's byte
    // equals the position, as in 0x000080 then 0x0000FF for the first row, and yellow sets two
    // bytes.
    TColor at128, at255;
  };
  const Case cases[] = {
      {&TfrmMain::bR, &TfrmMain::edRed, &TSettings::UrovenR, 0x000080, 0x0000FF},
      {&TfrmMain::bY, &TfrmMain::edYellow, &TSettings::UrovenY, 0x008080, 0x00FFFF},
      {&TfrmMain::bG, &TfrmMain::edGreen, &TSettings::UrovenG, 0x008000, 0x00FF00},
      {&TfrmMain::bB, &TfrmMain::edBlue, &TSettings::UrovenB, 0x800000, 0xFF0000},
  };
  // Pending reports are taken and dropped so that the count at the end reflects only the loop.
  TakeReports();
  for (const Case& c : cases) {
    ColorTrackBar* bar = win.get()->*c.bar;
    Digits* display = win.get()->*c.display;
    SCOPED_TRACE(bar->objectName().toStdString());
    Settings.*c.level = -7;

    Mode = ModeAuto;
    bar->setPosition(128);
    EXPECT_EQ(display->value(), 128);
    EXPECT_EQ(display->gradientTo(), c.at128);
    EXPECT_EQ(Settings.*c.level, -7);

    // The same move in colour-music mode must now also store the position, 255 here.
    Mode = ModeCmu;
    bar->setPosition(255);
    EXPECT_EQ(display->value(), 255);
    EXPECT_EQ(display->gradientTo(), c.at255);
    EXPECT_EQ(Settings.*c.level, 255);
  }
  // No raw write reached the simulated device in any of the eight bar moves.
  EXPECT_EQ(sim->writes().size(), 0);
}

// Each parameter editor stores into its own field whatever the mode, and only tbZat and tbZatF
// produce a control report.
TEST_F(CmuParams, EditorValuesReachTheirFieldsAndOnlyFadeAndBackgroundDelaySend) {
  struct Case {
    SpinEdit* TfrmMain::*editor;
    double from, to;
    // The fields differ in type, so each one is read through a lambda and widened to unsigned for
    // a single comparison.
    std::function<unsigned()> field;
    unsigned expected;
    bool sends;
  };
  // Each row moves from a value different from its target, several to an end of the range: tbZat
  // from 1000 to 65535 reaches the top, and seFG from 9 to 0 reaches the bottom.
  const Case cases[] = {
      {&TfrmMain::tbZat, 1000, 65535, [] { return unsigned(Settings.Zat); }, 65535, true},
      {&TfrmMain::tbZatF, 1000, 1, [] { return unsigned(Settings.ZatF); }, 1, true},
      {&TfrmMain::seFR, 255, 17, [] { return unsigned(Settings.FonR); }, 17, false},
      {&TfrmMain::seFG, 9, 0, [] { return unsigned(Settings.FonG); }, 0, false},
      {&TfrmMain::seFY, 0, 255, [] { return unsigned(Settings.FonY); }, 255, false},
      {&TfrmMain::seFB, 255, 128, [] { return unsigned(Settings.FonB); }, 128, false},
      {&TfrmMain::tbSleep, 80, 255, [] { return unsigned(Settings.Sleep); }, 255, false},
      {&TfrmMain::tbARU, 5, 50, [] { return unsigned(Settings.ARU); }, 50, false},
      {&TfrmMain::tbKind, 50, 1, [] { return unsigned(Settings.Kind); }, 1, false},
  };
  for (std::uint8_t mode : {ModeAuto, ModeOff}) {  // the mode plays no part
    for (const Case& c : cases) {
      SpinEdit* e = win.get()->*c.editor;
      SCOPED_TRACE(::testing::Message() << e->objectName().toStdString() << " mode " << int(mode));
      Mode = mode;
      e->setValue(c.from);
      // Reports caused by the move to from are dropped, so sent holds only those of the move to
      // the target.
      TakeReports();
      e->setValue(c.to);
      EXPECT_EQ(c.field(), c.expected);
      const std::vector<ControlReport> sent = TakeReports();
      ASSERT_EQ(sent.size(), c.sends ? 1u : 0u);
      if (c.sends) {
        // The report carries the new value, high byte first.
        EXPECT_EQ(sent[0].ZatHi << 8 | sent[0].ZatLo, Settings.Zat);
        // One report carries both values, so setting tbZatF to 1 still sends Zat as currently
        // stored.
        EXPECT_EQ(sent[0].ZatFHi << 8 | sent[0].ZatFLo, Settings.ZatF);
        EXPECT_EQ(sent[0].Mode, mode);
      }
    }
  }
}

// The float nearest to the decimal the editor shows.
float nearestToShown(const SpinEdit* e) {
  // Parses the editor's text rather than its double; any comma is turned into a point first
  // because strtof in the C locale reads only the point, so "2,30" becomes 2.3f.
  QString t = e->text();
  t.replace(u',', u'.');
  return std::strtof(t.toLatin1().constData(), nullptr);
}

// The stored float must equal the one parsed from the shown text, not a float cast of the editor's
// double.
TEST_F(CmuParams, LogarithmBaseIsTheFloatNearestTheShownValue) {
  win->tbOs->setValue(2.0);
  win->tbOs->setValue(2.3);
  EXPECT_EQ(Settings.Os, 2.3f);
  win->tbOs->setValue(2.0);
  EXPECT_EQ(Settings.Os, 2.0f);
  // Every value the editor can show, 1.10 to 10.00.
  for (int hundredths = 110; hundredths <= 1000; ++hundredths) {
    // Dividing by 100.0 gives inexact doubles such as 1.1, so all 891 checks pass only if the
    // handler stores from the two shown decimals.
    win->tbOs->setValue(hundredths / 100.0);
    ASSERT_EQ(Settings.Os, nearestToShown(win->tbOs)) << win->tbOs->text().toStdString();
  }
  // A finer value (a float read from the file) is stored as the two decimals it shows.
  for (double v : {double(2.345f), 2.345, 3.14159, double(7.005f)}) {
    // Resetting to 1.5 makes every v a real change; whatever two-decimal text the editor rounds v
    // to is what must be stored.
    win->tbOs->setValue(1.5);
    win->tbOs->setValue(v);
    EXPECT_EQ(Settings.Os, nearestToShown(win->tbOs)) << v << " shown as " << win->tbOs->text().toStdString();
  }
  EXPECT_EQ(sim->writes().size(), 0);
}

TEST_F(CmuParams, TypingInTheFadeSendsAtEachKeystrokeThatChangesTheValue) {
  TakeReports();
  QLineEdit* edit = win->tbZat->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("2500"));
  // A leading zero changes the text but not the value: nothing goes out.
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_0);
  EXPECT_EQ(edit->text(), QStringLiteral("02500"));
  std::vector<unsigned> sentZat;
  for (const ControlReport& r : TakeReports()) sentZat.push_back(r.ZatHi << 8 | r.ZatLo);
  // One report per key as the value grows 2, 25, 250, 2500; the leading zero adds none.
  EXPECT_EQ(sentZat, (std::vector<unsigned>{2, 25, 250, 2500}));
  EXPECT_EQ(Settings.Zat, 2500);
}

// Each click runs the handler once and stores the item index; index 1 enables the base group and
// editor in black text, index 0 disables them in grey.
TEST_F(CmuParams, CompressionChoiceGatesTheLogarithmBase) {
  HandlerTrace trace;
  trace.watch(win->rgTipComp, &RadioGroup::click, win.get(), &TfrmMain::rgTipCompClick, "rgTipCompClick");
  TakeReports();

  win->rgTipComp->button(1)->click();  // the user picks "Логарифм"
  EXPECT_EQ(Settings.TipComp, 1);
  EXPECT_TRUE(win->gbComp->isEnabled());
  EXPECT_TRUE(win->tbOs->isEnabled());
  EXPECT_EQ(win->gbComp->fontColor(), clBlack);

  win->rgTipComp->button(0)->click();  // back to "Корень"
  EXPECT_EQ(Settings.TipComp, 0);
  EXPECT_FALSE(win->gbComp->isEnabled());
  EXPECT_FALSE(win->tbOs->isEnabled());
  EXPECT_EQ(win->gbComp->fontColor(), clGray);
  EXPECT_EQ(trace.take(), QStringLiteral("rgTipCompClick() rgTipCompClick()"));

  // Setting the item already selected runs nothing and keeps the field.
  Settings.TipComp = 9;
  win->rgTipComp->setItemIndex(0);
  EXPECT_EQ(trace.take(), QString());
  EXPECT_EQ(Settings.TipComp, 9);
  EXPECT_EQ(sim->writes().size(), 0);
}
}  // namespace
