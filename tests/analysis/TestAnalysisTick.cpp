// The analysis tick on the window: what it shows on the bars and indicators, what it stores and
// sends, and how it re-arms the timer.
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "PanelHarness.h"
#include "PanelState.h"
#include "controls/GradientProgressBar.h"

using namespace velmora_test;

namespace {

class Tick : public PanelHarness {
 protected:
  void SetUp() override {
    PanelHarness::SetUp();
    Start(true);
    ASSERT_NE(win->linkedDevice(), nullptr);
    // Colour music with the usual bands: red 1..540, yellow 540..1500, green 1500..3000,
    // blue 3000..10000 Hz; levels 2, 2, 2, 1; ARU 5; base 2; square root.
    Mode = ModeCmu;
    Settings.FreqMinR = 1, Settings.FreqMaxR = 540;
    Settings.FreqMinY = 540, Settings.FreqMaxY = 1500;
    Settings.FreqMinG = 1500, Settings.FreqMaxG = 3000;
    Settings.FreqMinB = 3000, Settings.FreqMaxB = 10000;
    Settings.UrovenR = Settings.UrovenY = Settings.UrovenG = 2;
    Settings.UrovenB = 1;
    Settings.ARU = 5;
    Settings.Os = 2.0f;
    Settings.Kind = 50;
    Settings.Sleep = 80;
    win->rgTipComp->setItemIndex(0);
    sim->clearWrites();
  }

  void Spectrum(std::map<int, float> bins) {
    std::fill(sound->spectrum.begin(), sound->spectrum.end(), 0.0f);
    for (auto [k, v] : bins) sound->spectrum[k] = v;
  }

  GradientProgressBar* Bar(int n) { return win->findChild<GradientProgressBar*>(QStringLiteral("BarL%1").arg(n)); }

  // Outputs as the report carries them: red, green, yellow, blue.
  std::vector<std::uint8_t> Outputs() const {
    const auto r = Reports();
    if (r.empty()) return {};
    return {r.back().ColorR, r.back().ColorG, r.back().ColorY, r.back().ColorB};
  }
};

TEST_F(Tick, SilenceAndAFailedFetch) {
  // The last tick lit bar 1 and red; silence keeps the bar's colour and lowers everything.
  Spectrum({{1, 0.0625f}});
  Settings.UrovenR = 108;
  win->TimerRenderTimer();
  ASSERT_EQ(Bar(1)->barColorTo(), clRed);
  ASSERT_EQ(win->pnlR->caption(), "!");

  for (bool failedFetch : {false, true}) {
    SCOPED_TRACE(failedFetch ? "failed fetch" : "silence");
    if (failedFetch) {
      Spectrum({{1, 0.5f}, {600, 0.5f}});  // there, but not for handle 0
      RecordHandle = 0;
    } else {
      Spectrum({});
    }
    sim->clearWrites();
    win->TimerRenderTimer();
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(Bar(n)->position(), 0) << n;
    EXPECT_EQ(Bar(1)->barColorTo(), clRed);
    EXPECT_EQ(Bar(10)->barColorTo(), clLime);  // the layout's
    for (Panel* p : {win->pnlR, win->pnlY, win->pnlG, win->pnlB}) {
      EXPECT_EQ(p->caption(), QString());
      EXPECT_EQ(p->color(), clBtnFace);
    }
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].Mode, ModeCmu);
    EXPECT_EQ(Outputs(), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  }
}

// The stores clamp to 0..255; the indicator lights from 255 up.
TEST_F(Tick, StoresClampedOutputs) {
  struct Case {
    const char* name;
    bool logarithm;
    std::uint8_t ARU;
    float m1;
    std::int32_t levelRed;
    std::uint8_t stored;
    bool lit;
  };
  const Case cases[] = {
      {"integer 4", false, 5, 0.0625f, 2, 4, false},
      {"integer 252", false, 5, 0.0625f, 107, 252, false},
      {"integer 255", false, 5, 0.0625f, 108, 255, true},
      {"integer 257", false, 5, 0.0625f, 109, 255, true},  // its low 8 bits would give 1
      {"integer -400", true, 1, 2.0f, 2, 0, false},        // its low 8 bits would give 112
      {"level 0", false, 5, 0.0625f, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win->rgTipComp->setItemIndex(c.logarithm ? 1 : 0);
    Settings.ARU = c.ARU;
    Settings.UrovenR = c.levelRed;
    Spectrum({{1, c.m1}});
    sim->clearWrites();
    win->TimerRenderTimer();
    EXPECT_EQ(Settings.ColorR, c.stored);
    EXPECT_EQ(Settings.ColorY, 0);
    EXPECT_EQ(Settings.ColorG, 0);
    EXPECT_EQ(Settings.ColorB, 0);
    EXPECT_EQ(Outputs(), (std::vector<std::uint8_t>{c.stored, 0, 0, 0}));
    EXPECT_EQ(win->pnlR->caption(), c.lit ? QStringLiteral("!") : QString());
    EXPECT_EQ(win->pnlR->color(), c.lit ? clRed : clBtnFace);
  }
}

// Every channel over the top: each indicator in its own colour, four full outputs in report order.
TEST_F(Tick, IndicatorsInTheirColours) {
  Settings.UrovenR = Settings.UrovenY = Settings.UrovenG = Settings.UrovenB = 255;
  Spectrum({{50, 0.0625f}, {200, 0.0625f}, {400, 0.0625f}, {1000, 0.0625f}});
  win->TimerRenderTimer();
  EXPECT_EQ(win->pnlR->color(), clRed);
  EXPECT_EQ(win->pnlY->color(), clYellow);
  EXPECT_EQ(win->pnlG->color(), clLime);
  EXPECT_EQ(win->pnlB->color(), clBlue);
  for (Panel* p : {win->pnlR, win->pnlY, win->pnlG, win->pnlB}) EXPECT_EQ(p->caption(), "!");
  EXPECT_EQ(Outputs(), (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

// Bar colours at the limits 40 and 50; a level from 50 up shows the bar full. With a sum below
// 0.01 a bar's level is Kind x 100 x m exactly: 0.78125 Kind for m = 2^-7.
TEST_F(Tick, BarColoursAtTheLimits) {
  struct Case {
    std::uint8_t Kind;
    int level;
    TColor colour;
    int position;
  };
  const Case cases[] = {{52, 40, clLime, 40},
                        {53, 41, clYellow, 41},
                        {64, 50, clYellow, 50},
                        {66, 51, clRed, 50},
                        {1, 0, clRed, 0}};  // level 0: the colour stays as it was
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Settings.Kind = c.Kind;
    Spectrum({{1, 0.0078125f}});
    win->TimerRenderTimer();
    EXPECT_EQ(Bar(1)->barColorTo(), c.colour);
    EXPECT_EQ(Bar(1)->position(), c.position);
  }
}

// The first tick comes one design interval (50 ms) after colour-music mode is entered; each tick
// then sets the interval to the poll delay, 1 ms for a delay of 0.
TEST_F(Tick, ReArmsTheTimer) {
  EXPECT_EQ(win->TimerRender->interval(), 50);
  Mode = ModeAuto;
  win->cmdCmu->click();
  ASSERT_EQ(Mode, ModeCmu);
  EXPECT_TRUE(win->TimerRender->isActive());
  EXPECT_EQ(win->TimerRender->interval(), 50);

  // The set-up's poll delay, 80 ms, taken up by the timer's own first tick.
  const int before = sound->fetches;
  ASSERT_TRUE(waitUntil([&] { return sound->fetches > before; }));
  EXPECT_EQ(win->TimerRender->interval(), 80);

  struct Case {
    std::uint8_t sleep;
    int interval;
  };
  const Case cases[] = {{20, 20}, {0, 1}, {255, 255}, {1, 1}, {80, 80}};  // each unlike the one before
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.sleep));
    Settings.Sleep = c.sleep;
    win->TimerRenderTimer();
    EXPECT_EQ(win->TimerRender->interval(), c.interval);
  }
  win->TimerRender->stop();
}

// Re-setting the interval it already has does not restart the timer's period.
TEST_F(Tick, SameIntervalDoesNotRestartThePeriod) {
  win->TimerRender->setInterval(200);
  win->TimerRender->start();
  QThread::msleep(120);
  Settings.Sleep = 200;
  Spectrum({});
  win->TimerRenderTimer();
  EXPECT_LE(win->TimerRender->remainingTime(), 100);
  Settings.Sleep = 210;
  win->TimerRenderTimer();
  EXPECT_GT(win->TimerRender->remainingTime(), 100);  // a new interval starts a new period
  win->TimerRender->stop();
}

// In any other mode a tick changes nothing: no fetch, no display, no store, no report, and the
// interval stays.
TEST_F(Tick, OtherModesChangeNothing) {
  Spectrum({{1, 0.0625f}});
  Settings.UrovenR = 108;
  Settings.Sleep = 33;
  Settings.ColorR = 9;
  for (std::uint8_t mode : {ModeOff, ModeAuto, ModeManual, ModeTimed}) {
    SCOPED_TRACE(int(mode));
    Mode = mode;
    const int fetches = sound->fetches;
    win->TimerRenderTimer();
    EXPECT_EQ(sound->fetches, fetches);
    EXPECT_EQ(Bar(1)->position(), 0);
    EXPECT_EQ(win->pnlR->caption(), QString());
    EXPECT_EQ(Settings.ColorR, 9);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(win->TimerRender->interval(), 50);
  }
}

}  // namespace
