// Switching the colour-music group between its working and idle states.
#include <QRegularExpression>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "DeviceReports.h"
#include "HandlerTrace.h"
#include "PanelHarness.h"
#include "PanelState.h"

namespace {
using namespace velmora_test;

// Each case gets a window that is never shown, with every change handler of the colour-music group
// rebound through the trace, so a test can read which handlers ran and in what order. `watch`
// asserts that a binding existed, so a handler missing from the layout fails here.
class CmuGroup : public PanelHarness {
 protected:
  // A window never shown: activation does not run and no settings file is read.
  void SetUp() override {
    PanelHarness::SetUp();
    Create(false);
    TfrmMain* f = win.get();
    // The four level bars share `UsChange`; each trace entry carries the widget's object name, so
    // the expected strings below spell those names.
    for (ColorTrackBar* b : {f->bR, f->bG, f->bY, f->bB})
      trace.watch(b, &ColorTrackBar::posChange, f, &TfrmMain::UsChange, b->objectName());
    for (SpinEdit* e : {f->seMinR, f->seMaxR, f->seMinG, f->seMaxG, f->seMinY, f->seMaxY, f->seMinB, f->seMaxB})
      trace.watch(e, &SpinEdit::change, f, &TfrmMain::FreqChange, e->objectName());
    // The background editors and the parameter editors all share `ParamChange`; only `tbZatF`
    // among these has no other test checking its own trace entry.
    for (SpinEdit* e :
         {f->seFR, f->seFG, f->seFY, f->seFB, f->tbKind, f->tbSleep, f->tbARU, f->tbZat, f->tbZatF, f->tbOs})
      trace.watch(e, &SpinEdit::change, f, &TfrmMain::ParamChange, e->objectName());
    trace.watch(f->rgTipComp, &RadioGroup::click, f, &TfrmMain::rgTipCompClick, "rgTipComp");
    LinkDevice();
  }
  // As the other mode buttons and activation leave the group.
  void idle(std::uint8_t mode = ModeAuto) {
    // `Mode` is set before the group goes idle. The trace and the report queue are then emptied,
    // so whatever the idle step raised never reaches a test's expectations.
    Mode = mode;
    win->TrackCMUDisable();
    trace.take();
    TakeReports();
  }
  // As the colour-music button does, once it has re-read the settings.
  void enter() {
    // `Mode` is set first so that reports sent from inside the load carry `ModeCmu`, which the
    // first test checks on each report.
    Mode = ModeCmu;
    win->TrackCMUEnable();
  }
  // Integer quotient, e.g. 540 Hz gives 454140 / 10000 = 45.
  static int scaleX(int hz) { return hz * 841 / 10000; }
  // The left edge is x(lo), with 0 alone replaced by 2; the width ends the marker at x(hi) + 2.
  // For 20..500 Hz: x(20) = 1, so left 1; x(500) = 42, so width 42 + 2 - 1 = 43.
  static void expectMarker(const Panel* m, int lo, int hi) {
    const int left = scaleX(lo) == 0 ? 2 : scaleX(lo);
    EXPECT_EQ(m->x(), left) << m->objectName().toStdString();
    EXPECT_EQ(m->property("markerWidth").toInt(), scaleX(hi) + 2 - left) << m->objectName().toStdString();
  }

  HandlerTrace trace;
};

TEST_F(CmuGroup, EnteringEnablesColoursAndLoadsEveryControlInOrder) {
  idle();
  Settings.UrovenR = 10;
  Settings.UrovenG = 20;
  Settings.UrovenY = 30;
  Settings.UrovenB = 40;
  Settings.FreqMinR = 20;
  Settings.FreqMaxR = 500;
  Settings.FreqMinG = 1400;
  Settings.FreqMaxG = 2900;
  Settings.FreqMinY = 600;
  Settings.FreqMaxY = 1400;
  Settings.FreqMinB = 3100;
  Settings.FreqMaxB = 9000;
  Settings.FonR = 11;
  Settings.FonG = 22;
  Settings.FonY = 33;
  Settings.FonB = 44;
  Settings.Kind = 60;
  Settings.Sleep = 70;
  Settings.ARU = 8;
  Settings.Zat = 500;
  Settings.ZatF = 600;
  Settings.Os = 3.5f;
  Settings.TipComp = 1;
  // A byte copy taken before entering, compared with `memcmp` afterwards, shows that no handler
  // stored a different value back.
  TSettings before = Settings;

  enter();

  // Each handler appears once and none nests inside another, because every loaded value differs
  // from what its control showed.
  EXPECT_EQ(trace.take(), QStringLiteral("bR() bG() bY() bB() seMinR() seMaxR() seMinG() seMaxG() seMinY() seMaxY() "
                                         "seMinB() seMaxB() seFR() seFG() seFY() seFB() tbKind() tbSleep() tbARU() "
                                         "tbZat() tbZatF() tbOs() rgTipComp()"));
  // Every value was in range, so the handlers stored back exactly what was loaded.
  EXPECT_EQ(std::memcmp(&before, &Settings, sizeof Settings), 0);
  // Two reports from inside the load: the fade's and the background delay's.
  const std::vector<ControlReport> sent = TakeReports();
  // Both reports carry both new values because the fields were set before the load; only the count
  // tells the two sends apart.
  ASSERT_EQ(sent.size(), 2u);
  for (const ControlReport& r : sent) {
    // The 16-bit value is split into two bytes: 500 gives `ZatHi` 1 and `ZatLo` 0xF4.
    EXPECT_EQ(r.ZatHi << 8 | r.ZatLo, 500);
    EXPECT_EQ(r.ZatFHi << 8 | r.ZatFLo, 600);
    EXPECT_EQ(r.Mode, ModeCmu);
  }

  TfrmMain* f = win.get();
  for (QWidget* w : std::initializer_list<QWidget*>{f->bR, f->edRed, f->bG, f->edGreen, f->bY, f->edYellow, f->bB,
                                                    f->edBlue, f->gbUroven, f->seMinR, f->seMaxB, f->tbKind, f->tbSleep,
                                                    f->tbARU, f->tbZat, f->tbOs, f->seFR, f->seFB, f->gbComp})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  // The colour arrays are indexed in bar order: red, green, yellow, blue.
  const TColor arrows[] = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000};
  const TColor starts[] = {0x000080, 0x008000, 0x026A68, 0x800000};
  const TColor fields[] = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000};
  ColorTrackBar* bars[] = {f->bR, f->bG, f->bY, f->bB};
  Digits* displays[] = {f->edRed, f->edGreen, f->edYellow, f->edBlue};
  SpinEdit* backgrounds[] = {f->seFR, f->seFG, f->seFY, f->seFB};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bars[i]->arrowColor(), arrows[i]) << i;
    EXPECT_EQ(bars[i]->colorFrom(), starts[i]) << i;
    // Levels 10, 20, 30, 40 come from `UrovenR` to `UrovenB`, and the digit displays follow the
    // bars.
    EXPECT_EQ(bars[i]->position(), 10 * (i + 1));
    EXPECT_EQ(displays[i]->value(), 10 * (i + 1));
    EXPECT_EQ(backgrounds[i]->color(), fields[i]) << i;
  }
  EXPECT_EQ(f->gbUroven->fontColor(), clBlack);
  for (Label* l : {f->lblKind, f->lblSleep, f->lblARU, f->lblZat}) EXPECT_EQ(l->fontColor(), clBlack);
  EXPECT_EQ(f->rgTipComp->fontColor(), clBlack);
  EXPECT_EQ(f->gbComp->fontColor(), clBlack);
  EXPECT_EQ(f->rgTipComp->itemIndex(), 1);
  EXPECT_EQ(f->tbOs->value(), 3.5);
  expectMarker(f->polR, 20, 500);
  expectMarker(f->polG, 1400, 2900);
  expectMarker(f->polY, 600, 1400);
  expectMarker(f->polB, 3100, 9000);
}

TEST_F(CmuGroup, LevelsOutsideTheBarRangeAreIgnoredAndKept) {
  idle();
  // None of these values is taken: 0, -3 and 300 lie outside the bar range, and 1 is already
  // shown. No bar moves and the fields keep their raw values.
  Settings.UrovenR = 0;  // what a file of defaults holds
  Settings.UrovenG = -3;
  Settings.UrovenY = 300;
  Settings.UrovenB = 1;  // the bar already shows 1
  enter();
  // The pattern matches a bar name at the start of the trace or after a space, followed by its
  // entry mark.
  EXPECT_FALSE(trace.take().contains(QRegularExpression(QStringLiteral("(^| )b[RGYB]\\("))));
  for (ColorTrackBar* b : {win->bR, win->bG, win->bY, win->bB}) EXPECT_EQ(b->position(), 1);
  for (Digits* d : {win->edRed, win->edGreen, win->edYellow, win->edBlue}) EXPECT_EQ(d->value(), 1);
  EXPECT_EQ(Settings.UrovenR, 0);
  EXPECT_EQ(Settings.UrovenG, -3);
  EXPECT_EQ(Settings.UrovenY, 300);
  EXPECT_EQ(Settings.UrovenB, 1);

  // Entering again while working: the bars start from where they are.
  Settings.UrovenR = 1;
  // No idle step comes before this entry. R is already at 1, so only the green bar moves and only
  // its handler runs.
  Settings.UrovenG = 77;
  enter();
  EXPECT_EQ(trace.take(), QStringLiteral("bG()"));
  EXPECT_EQ(win->bG->position(), 77);
  EXPECT_EQ(Settings.UrovenG, 77);
}

TEST_F(CmuGroup, FadeAndBackgroundDelayFollowWhatTheEditorsShow) {
  struct Case {
    const char* what;
    // `stored` is the field before entering, `shown` is the editors' value afterwards, `after` is
    // the field afterwards, and `reports` is the number of sends.
    int editorsBefore;  // what tbZat and tbZatF show before the load
    std::uint16_t stored;
    int shown;
    std::uint16_t after;
    size_t reports;
  };
  const Case cases[] = {
      {"0 shown as 1, changing the editors", 1000, 0, 1, 1, 2},
      {"0 with the editors already at 1", 1, 0, 1, 1, 0},
      {"equal to what is shown", 1000, 1000, 1000, 1000, 0},
      {"changed", 1000, 999, 999, 999, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The editors are set before `idle`, so the reports and trace entries their own changes raise
    // are thrown away there.
    win->tbZat->setValue(c.editorsBefore);
    win->tbZatF->setValue(c.editorsBefore);
    idle();
    Settings.Zat = c.stored;
    Settings.ZatF = c.stored;
    enter();
    EXPECT_EQ(win->tbZat->value(), c.shown);
    EXPECT_EQ(win->tbZatF->value(), c.shown);
    EXPECT_EQ(Settings.Zat, c.after);
    EXPECT_EQ(Settings.ZatF, c.after);
    EXPECT_EQ(TakeReports().size(), c.reports);
  }
  // One changed value sends exactly one report.
  idle();
  // `Zat` equals 999 from the last row and is shown already, so only the background delay changes
  // and sends.
  Settings.Zat = 999;
  Settings.ZatF = 4321;
  enter();
  const std::vector<ControlReport> sent = TakeReports();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].ZatFHi << 8 | sent[0].ZatFLo, 4321);
}

TEST_F(CmuGroup, CompressionChoiceAndTheControlsThatDependOnIt) {
  struct Case {
    int itemBefore;
    bool compEnabledBefore;  // activation leaves gbComp off whatever the item
    std::uint8_t tipComp;
    int item;
    std::uint8_t stored;
    bool logarithm;
  };
  // A `TipComp` of 2 shows as item 1. The field keeps 2 only when the item was 1 already;
  // otherwise it is stored back as the item index.
  const Case cases[] = {
      {0, false, 0, 0, 0, false}, {0, false, 1, 1, 1, true}, {0, false, 2, 1, 1, true},
      {1, false, 2, 1, 2, true},  {1, false, 1, 1, 1, true}, {1, true, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "item " << c.itemBefore << ", TipComp " << int(c.tipComp));
    win->rgTipComp->setItemIndex(c.itemBefore);
    // The row's starting state is applied before `idle`. The last row starts enabled to show that
    // entering with item 0 turns the compression controls off.
    win->gbComp->setEnabled(c.compEnabledBefore);
    win->tbOs->setEnabled(c.compEnabledBefore);
    win->gbComp->setFontColor(c.compEnabledBefore ? clBlack : clGray);
    idle();
    Settings.TipComp = c.tipComp;
    enter();
    EXPECT_EQ(win->rgTipComp->itemIndex(), c.item);
    EXPECT_EQ(Settings.TipComp, c.stored);
    EXPECT_EQ(win->gbComp->isEnabled(), c.logarithm);
    EXPECT_EQ(win->tbOs->isEnabled(), c.logarithm);
    EXPECT_EQ(win->gbComp->fontColor(), c.logarithm ? clBlack : clGray);
  }
}

TEST_F(CmuGroup, EveryMarkerIsPlacedAgainEvenWhenNoEditorChanged) {
  // The design band values, which the editors already show.
  Settings.FreqMinR = 1;
  Settings.FreqMaxR = 540;
  Settings.FreqMinG = 1500;
  Settings.FreqMaxG = 3000;
  Settings.FreqMinY = 540;
  Settings.FreqMaxY = 1500;
  Settings.FreqMinB = 3000;
  Settings.FreqMaxB = 10000;
  // 72 is the marker's place before any placement has run.
  ASSERT_EQ(win->polR->x(), 72);  // still at the design place
  idle();
  enter();
  // The design bands equal what the editors show, so no edge handler runs, yet every marker is
  // placed again. For red, x(1) = 0 becomes left 2 and x(540) = 45 gives width 45 + 2 - 2 = 45.
  // For blue, 841 + 2 - 252 = 591.
  EXPECT_FALSE(trace.take().contains(QStringLiteral("seM")));
  expectMarker(win->polR, 1, 540);
  expectMarker(win->polG, 1500, 3000);
  expectMarker(win->polY, 540, 1500);
  expectMarker(win->polB, 3000, 10000);
  EXPECT_EQ(win->polR->property("markerWidth").toInt(), 45);
  EXPECT_EQ(win->polB->property("markerWidth").toInt(), 591);

  // A changed low edge places the marker through its handler first; the marker still ends as
  // the high-edge placement leaves it.
  idle();
  // x(5) = 0, so the left edge is 2 again and the width stays 45.
  Settings.FreqMinR = 5;
  enter();
  EXPECT_EQ(win->polR->x(), 2);
  EXPECT_EQ(win->polR->property("markerWidth").toInt(), 45);
}

TEST_F(CmuGroup, OutOfRangeValuesShowClampedAndAreStoredOnlyWhenTheShownValueChanged) {
  // An out-of-range field whose clamped value the editor already shows raises no change, so the
  // raw value is kept.
  Settings.FreqMinR = 0;      // the editor already shows its minimum 1
  Settings.FreqMaxB = 20000;  // the editor already shows its maximum 10000
  Settings.FreqMinG = 1500;
  Settings.FreqMaxG = 3000;
  Settings.FreqMinY = 540;
  Settings.FreqMaxY = 1500;
  Settings.FreqMaxR = 540;
  Settings.FreqMinB = 3000;
  Settings.Kind = 0;  // shown 50 -> 1
  Settings.ARU = 80;  // shown 5 -> 50
  Settings.Sleep = 80;
  Settings.FonR = 255;
  Settings.FonB = 255;
  Settings.Zat = 1000;
  Settings.ZatF = 1000;
  // The values below differ from what is shown after clamping, so these three handlers run and
  // store the clamped values. The other values match what their editors showed, and their handlers
  // stay out of the trace.
  Settings.Os = 0;  // shown 2.00 -> 1.10
  idle();
  enter();
  EXPECT_EQ(Settings.FreqMinR, 0);
  EXPECT_EQ(Settings.FreqMaxB, 20000);
  EXPECT_EQ(win->seMaxB->value(), 10000);
  EXPECT_EQ(win->tbKind->value(), 1);
  EXPECT_EQ(Settings.Kind, 1);
  EXPECT_EQ(win->tbARU->value(), 50);
  EXPECT_EQ(Settings.ARU, 50);
  EXPECT_EQ(Settings.Os, 1.1f);
  EXPECT_EQ(trace.take(), QStringLiteral("tbKind() tbARU() tbOs()"));
}

TEST_F(CmuGroup, IdleStateResetsTheBarsAndGreysTheGroupButKeepsTheStoredValues) {
  // From a fresh window: bR, bG, bY stand at 2 and move; bB stands at 1 and raises nothing.
  const TColor blueEnd = win->edBlue->gradientTo();
  Mode = ModeAuto;
  Settings.UrovenR = 9;
  Settings.UrovenG = 8;
  Settings.UrovenY = 7;
  Settings.UrovenB = 6;
  Settings.TipComp = 1;
  win->rgTipComp->setItemIndex(1);  // gbComp on, black
  TakeReports();
  trace.take();
  const TSettings before = Settings;
  // These values are snapshotted so the checks below can show that the idle step changes none of
  // them.
  const double values[] = {win->seMinR->value(), win->tbZat->value(), win->tbOs->value(), win->seFB->value()};
  const QRect marker = win->polY->geometry();
  const TColor barEnds[] = {win->bR->colorTo(), win->bG->colorTo(), win->bY->colorTo(), win->bB->colorTo()};

  win->TrackCMUDisable();

  EXPECT_EQ(trace.take(), QStringLiteral("bR() bG() bY()"));
  TfrmMain* f = win.get();
  ColorTrackBar* bars[] = {f->bR, f->bG, f->bY, f->bB};
  Digits* displays[] = {f->edRed, f->edGreen, f->edYellow, f->edBlue};
  // Red, green and yellow end at level 1, each in its own colour's byte or bytes. Blue keeps its
  // starting end because its handler never ran.
  const TColor ends[] = {0x000001, 0x000100, 0x000101, blueEnd};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bars[i]->position(), 1) << i;
    EXPECT_EQ(displays[i]->value(), 1) << i;
    EXPECT_EQ(displays[i]->gradientTo(), ends[i]) << i;
    EXPECT_FALSE(bars[i]->isEnabled()) << i;
    EXPECT_FALSE(displays[i]->isEnabled()) << i;
    EXPECT_EQ(bars[i]->arrowColor(), clBtnFace) << i;
    EXPECT_EQ(bars[i]->colorFrom(), clBtnFace) << i;
    EXPECT_EQ(bars[i]->colorTo(), barEnds[i]) << i;
  }
  EXPECT_EQ(blueEnd, 0xFF0000u);
  EXPECT_FALSE(f->gbUroven->isEnabled());
  EXPECT_EQ(f->gbUroven->fontColor(), clGray);
  // These editors are disabled one by one. The controls checked after the loop are disabled only
  // through their disabled group.
  for (SpinEdit* e : {f->seMinR, f->seMaxR, f->seMinG, f->seMaxG, f->seMinY, f->seMaxY, f->seMinB, f->seMaxB, f->tbKind,
                      f->tbSleep, f->tbARU, f->tbZat, f->tbOs, f->seFR, f->seFG, f->seFY, f->seFB})
    EXPECT_TRUE(e->testAttribute(Qt::WA_ForceDisabled)) << e->objectName().toStdString();
  for (SpinEdit* e : {f->seFR, f->seFG, f->seFY, f->seFB}) EXPECT_EQ(e->color(), clBtnFace);
  for (Label* l : {f->lblKind, f->lblSleep, f->lblARU, f->lblZat}) EXPECT_EQ(l->fontColor(), clGray);
  EXPECT_EQ(f->rgTipComp->fontColor(), clGray);
  // Left as they were: only the disabled group keeps them from the user.
  EXPECT_FALSE(f->tbZatF->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_EQ(f->tbZatF->fontColor(), clGray);  // its text takes the group's grey
  EXPECT_FALSE(f->rgTipComp->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_FALSE(f->gbComp->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_EQ(f->gbComp->fontColor(), clBlack);
  EXPECT_EQ(f->polY->geometry(), marker);
  EXPECT_EQ(f->seMinR->value(), values[0]);
  EXPECT_EQ(f->tbZat->value(), values[1]);
  EXPECT_EQ(f->tbOs->value(), values[2]);
  EXPECT_EQ(f->seFB->value(), values[3]);
  // The bar handlers ran, yet no stored level changed and nothing was sent.
  EXPECT_EQ(std::memcmp(&before, &Settings, sizeof Settings), 0);
  EXPECT_EQ(sim->writes().size(), 0);
}

TEST_F(CmuGroup, IdleAfterWorkingKeepsTheLevelsForTheNextEntry) {
  idle();
  Settings.UrovenR = 100;
  Settings.UrovenG = 101;
  Settings.UrovenY = 102;
  Settings.UrovenB = 103;
  enter();
  // After a working period, going idle keeps the stored levels, and blue now moves to 1, giving a
  // gradient end of 0x010000.
  idle(ModeOff);
  EXPECT_EQ(Settings.UrovenR, 100);
  EXPECT_EQ(Settings.UrovenB, 103);
  EXPECT_EQ(win->edBlue->gradientTo(), 0x010000u);
  EXPECT_EQ(win->edYellow->gradientTo(), 0x000101u);
  enter();
  EXPECT_EQ(win->bR->position(), 100);
  // Level 100 is 0x64, placed in red's byte as the display's gradient end.
  EXPECT_EQ(win->edRed->gradientTo(), 0x000064u);
}
}  // namespace
