// The window's place on a screen too small for the layout's: the rule as a table, and the real
// window on a 1366x768 screen whose windows have a frame (the offscreen platform configured by
// this test's environment, 2-pixel frame on each side).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "FakeSoundLayer.h"
#include "TestSupport.h"
#include "main.h"

namespace {

TEST(WindowPlace, FitOnScreen) {
  struct Case {
    const char* name;
    QRect frame, available;
    QPoint want;
  };
  const Case cases[] = {
      {"fits: stays", {477, 160, 860, 648}, {0, 0, 1920, 1080}, {477, 160}},
      {"fits exactly", {0, 0, 1366, 768}, {0, 0, 1366, 768}, {0, 0}},
      {"bottom off: up just enough", {479, 182, 856, 622}, {0, 0, 1366, 768}, {479, 146}},
      {"with a title bar", {477, 160, 860, 648}, {0, 0, 1366, 768}, {477, 120}},
      {"under a panel at the bottom", {479, 182, 856, 622}, {0, 0, 1366, 740}, {479, 118}},
      {"above a panel at the top", {479, 10, 856, 622}, {0, 28, 1366, 740}, {479, 28}},
      {"right edge off: left just enough", {600, 100, 856, 622}, {0, 0, 1280, 1024}, {424, 100}},
      {"both off", {900, 500, 856, 622}, {0, 0, 1366, 768}, {510, 146}},
      {"above and left of the area", {-50, -20, 856, 622}, {0, 0, 1366, 768}, {0, 0}},
      {"second screen", {2399, 182, 856, 622}, {1920, 0, 1366, 768}, {2399, 146}},
      {"larger than the area", {477, 180, 860, 626}, {0, 0, 800, 600}, {0, 0}},
      {"larger, area not at the origin", {477, 180, 860, 626}, {100, 50, 800, 600}, {100, 50}},
      {"taller only", {477, 180, 860, 626}, {0, 0, 1024, 600}, {164, 0}},
      {"wider only", {477, 180, 860, 626}, {0, 0, 800, 1024}, {0, 180}},
      {"no area", {479, 182, 856, 622}, {}, {479, 182}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitOnScreen(c.frame, c.available), c.want);
  }
}

// The layout's place puts the window's bottom below a 768-row screen: the window moves up until
// its frame's bottom edge is the screen's last row, and keeps its left edge.
TEST(WindowPlace, SmallScreenShowsTheWholeWindow) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1366, 768))
      << "run with the test's offscreen screen configuration";
  TfrmMain w;
  ASSERT_EQ(w.geometry(), QRect(479, 182, 856, 622));
  w.show();
  velmora_test::pump();
  const QMargins frame = w.windowHandle()->frameMargins();
  ASSERT_GT(frame.bottom(), 0) << "the platform gives windows no frame";
  EXPECT_EQ(w.geometry(), QRect(479, 768 - frame.bottom() - 622, 856, 622));
  EXPECT_EQ(w.frameGeometry().bottom(), 767);
  for (QWidget* c :
       {static_cast<QWidget*>(w.StatusBar), static_cast<QWidget*>(w.cmdExit), static_cast<QWidget*>(w.cmdSave)}) {
    const QRect onScreen(c->mapToGlobal(QPoint(0, 0)), c->size());
    EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(onScreen)) << c->objectName().toStdString();
  }
  w.close();
}

}  // namespace
