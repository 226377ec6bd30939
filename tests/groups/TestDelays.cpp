// The automatic-mode delay editors: ordering rule, what each change sends, the group switches.
#include <QStringList>
#include <cstdint>
#include <ostream>
#include <vector>

#include "DeviceReports.h"
#include "HandlerTrace.h"
#include "PanelHarness.h"
#include "PanelState.h"

namespace {
using namespace velmora_test;

// A delay pair, maximum first; the equality and stream operators let gtest compare and print whole
// vectors of pairs.
struct Pair {
  int max, min;
  bool operator==(const Pair&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pair& p) { return os << '(' << p.max << ", " << p.min << ')'; }

class Delays : public PanelHarness {
 protected:
  // A window never shown: activation does not run and no settings file is read.
  void SetUp() override {
    PanelHarness::SetUp();
    Create(false);
    // Every run of either change handler is recorded; a run started inside another appears in its
    // parentheses, as in spMaxChange(spMinChange()).
    trace.watch(win->spMax, &SpinEdit::change, win.get(), &TfrmMain::spMaxChange, "spMaxChange");
    trace.watch(win->spMin, &SpinEdit::change, win.get(), &TfrmMain::spMinChange, "spMinChange");
    if (withDevice()) LinkDevice();
  }
  // A derived fixture overrides this to leave the device unlinked; SetUp runs after construction,
  // so the override applies.
  virtual bool withDevice() const { return true; }
  Pair shown() const { return {int(win->spMax->value()), int(win->spMin->value())}; }
  static Pair stored() { return {Settings.ZadMax, Settings.ZadMin}; }
  std::vector<Pair> sentPairs() {
    std::vector<Pair> pairs;
    for (const ControlReport& r : TakeReports()) pairs.push_back({r.ZadMax, r.ZadMin});
    return pairs;
  }
  // Editors and fields both at p, as the user finds them.
  void setUpPair(Pair p) {
    win->spMax->setValue(p.max);
    win->spMin->setValue(p.min);
    // The fields are written after the editors, overwriting whatever the handlers stored while the
    // editors moved, so both start at p.
    Settings.ZadMax = std::uint8_t(p.max);
    Settings.ZadMin = std::uint8_t(p.min);
  }
  // What activation does with the two editors.
  void load(Pair p) {
    Settings.ZadMax = std::uint8_t(p.max);
    Settings.ZadMin = std::uint8_t(p.min);
    // The editors are set only after the fields are written, so any handler that runs finds the
    // loaded pair rather than the design one.
    win->spMax->setValue(Settings.ZadMax);
    win->spMin->setValue(Settings.ZadMin);
  }

  HandlerTrace trace;
};

struct UserChange {
  Pair before;
  bool maximum;  // which editor the user sets
  int to;
  Pair after;
  std::vector<Pair> reports;
  const char* handlers;
};

TEST_F(Delays, UserChangesKeepMinimumBelowMaximumAndSendEachHandlerRun) {
  // Worked case: from (10, 5) the user sets the maximum to 5; spMaxChange pulls spMin down to 4,
  // whose nested run reports (10, 4) with the old maximum still stored, then spMaxChange reports
  // (5, 4). From (100, 25), a minimum of 255 nests three runs and ends at (255, 254), one below
  // the top.
  const UserChange cases[] = {
      {{40, 5}, true, 41, {41, 5}, {{41, 5}}, "spMaxChange()"},
      {{10, 5}, true, 5, {5, 4}, {{10, 4}, {5, 4}}, "spMaxChange(spMinChange())"},
      {{3, 2}, true, 2, {2, 1}, {{3, 1}, {2, 1}}, "spMaxChange(spMinChange())"},
      {{40, 39}, false, 40, {41, 40}, {{41, 39}, {41, 40}}, "spMinChange(spMaxChange())"},
      {{255, 254}, false, 255, {255, 254}, {{255, 254}}, "spMinChange()"},
      {{100, 25},
       false,
       255,
       {255, 254},
       {{100, 254}, {255, 254}, {255, 254}},
       "spMinChange(spMaxChange(spMinChange()))"},
  };
  for (const UserChange& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.before << (c.maximum ? " max := " : " min := ") << c.to);
    setUpPair(c.before);
    ASSERT_EQ(shown(), c.before);
    ASSERT_EQ(stored(), c.before);
    // Trace entries and reports left by setUpPair are dropped, so only the user's change is
    // compared.
    trace.take();
    TakeReports();

    (c.maximum ? win->spMax : win->spMin)->setValue(c.to);

    EXPECT_EQ(shown(), c.after);
    EXPECT_EQ(stored(), c.after);
    EXPECT_EQ(sentPairs(), c.reports);
    EXPECT_EQ(trace.take().toStdString(), c.handlers);
  }
}

struct Load {
  Pair settings;
  Pair after;
  const char* handlers;
  std::vector<Pair> reports;
};

// Each case rebuilds the window, so the editors start at their design pair (40, 5). For (0, 0),
// spMax is set to 0, which its range raises to 2; its handler lowers spMin from 5 to 1, whose
// nested run reports (0, 1) before the outer run reports (2, 1); setting spMin to 0 then lands on
// 1 again, so no handler runs.
TEST_F(Delays, ActivationLoadFromDesignValues) {
  const Load cases[] = {
      {{40, 5}, {40, 5}, "", {}},
      {{39, 5}, {39, 5}, "spMaxChange()", {{39, 5}}},
      {{0, 0}, {2, 1}, "spMaxChange(spMinChange())", {{0, 1}, {2, 1}}},
      {{1, 1}, {2, 1}, "spMaxChange(spMinChange())", {{1, 1}, {2, 1}}},
      {{10, 20}, {21, 20}, "spMaxChange() spMinChange(spMaxChange())", {{10, 20}, {21, 20}, {21, 20}}},
      {{255, 255}, {255, 254}, "spMaxChange() spMinChange(spMinChange())", {{255, 255}, {255, 254}, {255, 254}}},
  };
  for (const Load& c : cases) {
    SCOPED_TRACE(::testing::Message() << "settings " << c.settings);
    TearDown();
    SetUp();
    Mode = ModeAuto;
    // The rebuilt editors must hold the design pair before the load.
    ASSERT_EQ(shown(), (Pair{40, 5}));

    load(c.settings);

    EXPECT_EQ(shown(), c.after);
    EXPECT_EQ(stored(), c.after);
    EXPECT_EQ(trace.take().toStdString(), c.handlers);
    EXPECT_EQ(sentPairs(), c.reports);
  }
}

TEST_F(Delays, EachHandlerStoresOnlyItsOwnFieldInAnyMode) {
  // As after a mode switch re-read the file: the fields differ from what the editors show,
  // and a minimum above the maximum goes out unchanged until spMin moves.
  Mode = ModeOff;
  Settings.ZadMax = 7;
  Settings.ZadMin = 9;
  win->spMax->setValue(41);
  EXPECT_EQ(stored(), (Pair{41, 9}));
  EXPECT_EQ(sentPairs(), (std::vector<Pair>{{41, 9}}));
  // Moving spMin stores only ZadMin, and because 6 lies below 41 it produces a single report.
  win->spMin->setValue(6);
  EXPECT_EQ(stored(), (Pair{41, 6}));
  EXPECT_EQ(sentPairs(), (std::vector<Pair>{{41, 6}}));
}

// The same delay fixture, with SetUp leaving the device unlinked.
class DelaysWithoutDevice : public Delays {
  bool withDevice() const override { return false; }
};

TEST_F(DelaysWithoutDevice, ValuesAreStoredAndNothingGoesOut) {
  // A mouse is attached so that the device pass has something to examine and turn down.
  sim->attach(SimHid::Mouse());
  runFor(50);  // a device pass that finds nothing to link
  ASSERT_EQ(win->linkedDevice(), nullptr);
  win->spMin->setValue(40);
  // The ordering rule still holds: a minimum of 40 meets the design maximum 40, which is raised to
  // 41.
  EXPECT_EQ(shown(), (Pair{41, 40}));
  EXPECT_EQ(stored(), (Pair{41, 40}));
  EXPECT_EQ(sim->writes().size(), 0);
}

TEST_F(Delays, SwitchingTheGroupsChangesLookOnly) {
  TakeReports();
  // The fields differ from what the editors show, so any handler run would overwrite 77 and 66.
  Settings.ZadMax = 77;
  Settings.ZadMin = 66;
  const Pair before = shown();

  win->ZadDisable();
  // Every control of both delay groups is disabled.
  for (QWidget* w : std::initializer_list<QWidget*>{win->rgZad, win->spMax, win->spMin, win->gbZad, win->lblZad})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(win->rgZad->fontColor(), clGray);
  EXPECT_EQ(win->gbZad->fontColor(), clGray);
  // The labels and editors have no font of their own: the groups' grey reaches them.
  EXPECT_EQ(win->Label1->fontColor(), clGray);
  EXPECT_EQ(win->Label2->fontColor(), clGray);
  EXPECT_EQ(win->lblZad->fontColor(), clGray);
  EXPECT_EQ(win->spMax->fontColor(), clGray);
  EXPECT_EQ(win->spMin->fontColor(), clGray);

  win->ZadEnable();
  for (QWidget* w : std::initializer_list<QWidget*>{win->rgZad, win->spMax, win->spMin, win->gbZad, win->lblZad})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(win->rgZad->fontColor(), clBlack);
  EXPECT_EQ(win->gbZad->fontColor(), clBlack);
  EXPECT_EQ(win->Label1->fontColor(), clBlack);
  EXPECT_EQ(win->lblZad->fontColor(), clBlack);
  EXPECT_EQ(win->spMin->fontColor(), clBlack);

  // Neither switch moves an editor or touches a field.
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(stored(), (Pair{77, 66}));
  EXPECT_EQ(win->lblZad->text(), QStringLiteral("0 сек"));
  EXPECT_EQ(trace.take(), QString());
  EXPECT_EQ(sim->writes().size(), 0);
}
}  // namespace
