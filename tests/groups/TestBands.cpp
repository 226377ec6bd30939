// Band-edge editors and the band markers over the frequency scale.
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <ostream>

#include "PanelHarness.h"
#include "PanelState.h"

namespace {
using namespace velmora_test;

struct Place {
  int left, width;
  bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Place& p) { return os << "left " << p.left << ", width " << p.width; }

struct Channel {
  const char* name;
  SpinEdit* TfrmMain::*low;
  SpinEdit* TfrmMain::*high;
  Panel* TfrmMain::*marker;
  long double TSettings::*lowField;
  long double TSettings::*highField;
  void (TfrmMain::*placeByLow)();
  void (TfrmMain::*placeByHigh)();
};
const Channel kRed{"red",
                   &TfrmMain::seMinR,
                   &TfrmMain::seMaxR,
                   &TfrmMain::polR,
                   &TSettings::FreqMinR,
                   &TSettings::FreqMaxR,
                   &TfrmMain::PolosaRmin,
                   &TfrmMain::PolosaRmax};
const Channel kGreen{"green",
                     &TfrmMain::seMinG,
                     &TfrmMain::seMaxG,
                     &TfrmMain::polG,
                     &TSettings::FreqMinG,
                     &TSettings::FreqMaxG,
                     &TfrmMain::PolosaGmin,
                     &TfrmMain::PolosaGmax};
const Channel kYellow{"yellow",
                      &TfrmMain::seMinY,
                      &TfrmMain::seMaxY,
                      &TfrmMain::polY,
                      &TSettings::FreqMinY,
                      &TSettings::FreqMaxY,
                      &TfrmMain::PolosaYmin,
                      &TfrmMain::PolosaYmax};
const Channel kBlue{"blue",
                    &TfrmMain::seMinB,
                    &TfrmMain::seMaxB,
                    &TfrmMain::polB,
                    &TSettings::FreqMinB,
                    &TSettings::FreqMaxB,
                    &TfrmMain::PolosaBmin,
                    &TfrmMain::PolosaBmax};

class Bands : public PanelHarness {
 protected:
  // A window never shown: activation does not run and no settings file is read.
  void SetUp() override {
    PanelHarness::SetUp();
    Create(false);
  }
  SpinEdit* low(const Channel& c) const { return win.get()->*c.low; }
  SpinEdit* high(const Channel& c) const { return win.get()->*c.high; }
  Panel* marker(const Channel& c) const { return win.get()->*c.marker; }
  // The computed place; a width of zero or less leaves the widget itself 0 wide.
  Place place(const Channel& c) const {
    const Panel* m = marker(c);
    const int width = m->property("markerWidth").toInt();
    EXPECT_EQ(m->width(), std::max(width, 0));
    return {m->x(), width};
  }
  // What activation and the colour-music group do for one band.
  void load(const Channel& c, long double lo, long double hi) {
    Settings.*c.lowField = lo;
    Settings.*c.highField = hi;
    low(c)->setValue(double(Settings.*c.lowField));
    high(c)->setValue(double(Settings.*c.highField));
    (win.get()->*c.placeByLow)();
    (win.get()->*c.placeByHigh)();
  }
};

// x(f) for whole Hz is the integer quotient of f * 841 by 10000.
int scaleX(int hz) { return hz * 841 / 10000; }

TEST_F(Bands, ScalePositionsOfTheLowAndHighEdges) {
  struct Case {
    int hz, x;
  };
  const Case cases[] = {{1, 0},     {11, 0},     {12, 1},     {23, 1},     {24, 2},      {540, 45},
                        {1000, 84}, {1500, 126}, {3000, 252}, {5000, 420}, {10000, 841}, {10500, 883}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    // Low edge: the left edge is x(f), with 0 alone replaced by 2.
    low(kRed)->setValue(c.hz);
    win->PolosaRmin();
    EXPECT_EQ(place(kRed).left, c.x == 0 ? 2 : c.x);
    // High edge: the width ends the marker at x(f) + 2.
    if (c.hz <= 10000) {
      high(kRed)->setValue(c.hz);
      win->PolosaRmax();
      EXPECT_EQ(place(kRed).left + place(kRed).width, c.x + 2);
    }
  }
}

TEST_F(Bands, ScalePositionIsTheIntegerQuotientForEveryWholeFrequency) {
  high(kGreen)->setValue(10000);
  for (int hz = 1; hz <= 10500; ++hz) {
    low(kGreen)->setValue(hz);
    const int x = scaleX(hz);
    ASSERT_EQ(place(kGreen), (Place{x == 0 ? 2 : x, 841 - ((x == 0 ? 2 : x) + 2)})) << hz << " Hz";
  }
}

TEST_F(Bands, LoadedBandsAndLaterEdgeChanges) {
  struct Case {
    const Channel* ch;
    int lo, hi;
    Place loaded;
    int newLow;
    Place afterLow;
    int newHigh;
    Place afterHigh;
  };
  const Case cases[] = {
      // The design bands; the blue marker ends at 843, past the 841 px group.
      {&kRed, 1, 540, {2, 45}, 5, {2, 41}, 541, {2, 45}},
      {&kGreen, 1500, 3000, {126, 128}, 1499, {126, 124}, 3010, {126, 129}},
      {&kYellow, 540, 1500, {45, 83}, 550, {46, 78}, 1490, {46, 81}},
      {&kBlue, 3000, 10000, {252, 591}, 3001, {252, 587}, 9999, {252, 590}},
      // A left edge of 1 stays 1, left of the 0 Hz tick.
      {&kRed, 12, 540, {1, 46}, 23, {1, 42}, 541, {1, 46}},
      // A low edge above every high edge: the width is negative and set as it is.
      {&kBlue, 10500, 10000, {883, -40}, 10499, {882, -43}, 9990, {882, -40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ch->name << ' ' << c.lo << ".." << c.hi);
    const int top = marker(*c.ch)->y();
    load(*c.ch, c.lo, c.hi);
    EXPECT_EQ(place(*c.ch), c.loaded);
    low(*c.ch)->setValue(c.newLow);
    EXPECT_EQ(place(*c.ch), c.afterLow);
    EXPECT_EQ(Settings.*c.ch->lowField, c.newLow);
    high(*c.ch)->setValue(c.newHigh);
    EXPECT_EQ(place(*c.ch), c.afterHigh);
    EXPECT_EQ(Settings.*c.ch->highField, c.newHigh);
    EXPECT_EQ(marker(*c.ch)->y(), top);
    EXPECT_EQ(marker(*c.ch)->height(), 10);
  }
}

TEST_F(Bands, InvertedAndEqualEdgesGiveWidthsOfZeroOrLess) {
  TakeReports();
  high(kRed)->setValue(1000);
  low(kRed)->setValue(3000);
  EXPECT_EQ(place(kRed), (Place{252, -170}));
  EXPECT_EQ(marker(kRed)->width(), 0);
  high(kRed)->setValue(1001);  // still x 84
  EXPECT_EQ(place(kRed), (Place{252, -166}));
  EXPECT_EQ(Settings.FreqMinR, 3000);
  EXPECT_EQ(Settings.FreqMaxR, 1001);

  high(kYellow)->setValue(3000);
  low(kYellow)->setValue(3000);
  EXPECT_EQ(place(kYellow), (Place{252, -2}));
  high(kYellow)->setValue(3001);  // still x 252
  EXPECT_EQ(place(kYellow), (Place{252, 2}));
  EXPECT_EQ(sim->writes().size(), 0);
}

TEST_F(Bands, EdgesAreStoredInEveryModeAndNeverSent) {
  const Channel* channels[] = {&kRed, &kGreen, &kYellow, &kBlue};
  for (std::uint8_t mode : {ModeOff, ModeAuto, ModeManual, ModeCmu, ModeTimed}) {
    Mode = mode;
    TakeReports();
    for (const Channel* ch : channels) {
      low(*ch)->setValue(100 + mode);
      high(*ch)->setValue(9000 + mode);
      EXPECT_EQ(Settings.*ch->lowField, 100 + mode) << ch->name;
      EXPECT_EQ(Settings.*ch->highField, 9000 + mode) << ch->name;
    }
    EXPECT_EQ(sim->writes().size(), 0) << "mode " << int(mode);
  }
}

TEST_F(Bands, ReadsTheEditorsNotTheFields) {
  // A field that differs from its editor (read from the file, never loaded) plays no part.
  Settings.FreqMinG = 9000;
  Settings.FreqMaxG = 100;
  win->PolosaGmin();
  win->PolosaGmax();
  EXPECT_EQ(place(kGreen), (Place{126, 128}));
  // A handler run with no matching sender changes nothing.
  win->FreqChange();
  EXPECT_EQ(Settings.FreqMinG, 9000);
  EXPECT_EQ(place(kGreen), (Place{126, 128}));
}
}  // namespace
