// The panel's control kinds: what the handlers rely on from each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

#include "application/Application.h"
#include "controls/ColorTrackBar.h"
#include "controls/Colors.h"
#include "controls/Digits.h"
#include "controls/GradientProgressBar.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/Led.h"
#include "controls/NavPanelButton.h"
#include "controls/Panel.h"
#include "controls/RadioGroup.h"
#include "controls/SpeedButton.h"
#include "controls/SpinEdit.h"
#include "controls/StatusBar.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Installs itself as an event filter on w, so every event sent to w passes eventFilter first;
  // the tests zero count before each step they measure.
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int count = 0;
 protected:
  // Returning false lets every event, paint ones included, go on to the widget, so counting never
  // stops the widget from drawing.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

// TColor keeps red in the low byte and blue in the high byte: 0x0000FF becomes QColor(255, 0, 0)
// and 0x026A68 becomes (0x68, 0x6A, 0x02). The system colour constants resolve to roles of the
// application palette, not fixed values.
TEST(Colors, PlatformValuesAndSystemRoles) {
  EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(toQColor(0x00FF00), QColor(0, 255, 0));
  EXPECT_EQ(toQColor(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(toQColor(0x026A68), QColor(0x68, 0x6A, 0x02));
  const QPalette pal = QApplication::palette();
  EXPECT_EQ(toQColor(clBtnFace), pal.color(QPalette::Button));
  EXPECT_EQ(toQColor(clWindow), pal.color(QPalette::Base));
  EXPECT_EQ(toQColor(clWindowText), pal.color(QPalette::Text));
}

// setPosition ignores values outside min..max and the current position, raising no posChange; an
// accepted value is stored before posChange is raised, so the lambda already reads the new
// position.
TEST(ColorTrackBar, IgnoresOutOfRangeAndEqualPositionsAndRaisesTheEventBeforeReturning) {
  ColorTrackBar bar;
  bar.setMin(1);
  bar.setMax(255);
  bar.setPosition(2);
  std::vector<int> seen;
  QObject::connect(&bar, &ColorTrackBar::posChange, [&] { seen.push_back(bar.position()); });
  struct Case {
    bool enabled;
    int set, position;
    std::vector<int> events;
  };
  // The cases share one bar and run in order, each starting where the one before left it: the last
  // case's -1 is out of range and leaves the 100 that the disabled case set.
  const Case cases[] = {
      {true, 0, 2, {}},    // below the minimum
      {true, 256, 2, {}},  // above the maximum
      {true, 2, 2, {}},    // the current position
      {true, 1, 1, {1}},        {true, 255, 255, {255}},
      {false, 100, 100, {100}},  // a disabled bar still takes the program's positions
      {false, -1, 100, {}},
  };
  for (const Case& k : cases) {
    // Enabled state only gates the user: the disabled case still takes the program's position and
    // raises the event.
    bar.setEnabled(k.enabled);
    seen.clear();
    bar.setPosition(k.set);
    EXPECT_EQ(bar.position(), k.position) << k.set;
    EXPECT_EQ(seen, k.events) << k.set;
  }
}

// A click maps its x across the bar's width onto min..max: x 470 of 473 reaches 255 and x 236
// lands near the middle, 128 give or take 2. Key_Left steps one down and Key_Home jumps to the
// minimum.
TEST(ColorTrackBar, UserClicksAndKeysMoveOnlyAnEnabledBar) {
  QWidget window;
  auto* bar = new ColorTrackBar(&window);
  bar->setGeometry(0, 0, 473, 25);
  bar->setMin(0);
  bar->setMax(255);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int events = 0;
  QObject::connect(bar, &ColorTrackBar::posChange, [&] { ++events; });

  // Disabled, the bar ignores the click: the position stays at its minimum 0 and posChange is not
  // raised.
  bar->setEnabled(false);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(470, 12));
  EXPECT_EQ(bar->position(), 0);
  EXPECT_EQ(events, 0);

  bar->setEnabled(true);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(470, 12));
  EXPECT_EQ(bar->position(), 255);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(236, 12));
  EXPECT_NEAR(bar->position(), 128, 2);
  const int mid = bar->position();
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_Left);
  EXPECT_EQ(bar->position(), mid - 1);
  QTest::keyClick(bar, Qt::Key_Home);
  EXPECT_EQ(bar->position(), 0);
  QTest::keyClick(bar, Qt::Key_Left);  // already at the minimum
  // Four events: the click to 255, the click to the middle, Left and Home; the disabled click and
  // the final Left at the minimum raise none.
  EXPECT_EQ(events, 4);
}

// setPosition clamps into min..max (70 and 99 show 50, -3 shows 0) and repaints only when the
// clamped value differs from the one shown, so 99 after 50 draws nothing.
TEST(GradientProgressBar, ClampsIntoItsRangeAndRepaintsOnlyOnChange) {
  QWidget window;
  auto* bar = new GradientProgressBar(&window);
  bar->setGeometry(0, 0, 13, 177);
  bar->setMin(0);
  bar->setMax(50);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Counting starts after the window is exposed, so the paints of the first show are not counted.
  PaintCounter paints(bar);
  struct Case {
    int set, shows;
    bool repaint;
  };
  const Case cases[] = {{70, 50, true}, {50, 50, false}, {99, 50, false}, {-3, 0, true}, {0, 0, false}, {25, 25, true}};
  for (const Case& k : cases) {
    paints.count = 0;
    bar->setPosition(k.set);
    // Lets any queued paint arrive before the count is read; without it a deferred repaint would
    // go uncounted.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->position(), k.shows) << k.set;
    EXPECT_EQ(paints.count > 0, k.repaint) << k.set;
  }
}

// Each setter compares with the current value and draws nothing when it is equal. The steps run in
// order on the same widgets, so each "again" step repeats the state the widget already holds, and
// an out-of-range track position is dropped without a paint.
TEST(Indicators, UnchangedValuesCauseNoRepaint) {
  QWidget window;
  auto* led = new Led(&window);
  led->setGeometry(0, 0, 17, 17);
  auto* panel = new Panel(&window);
  panel->setGeometry(20, 0, 41, 19);
  auto* digits = new Digits(&window);
  digits->setGeometry(70, 0, 49, 21);
  auto* bar = new GradientProgressBar(&window);
  bar->setGeometry(130, 0, 13, 177);
  bar->setBarColorTo(clRed);
  auto* track = new ColorTrackBar(&window);
  track->setGeometry(150, 0, 385, 25);
  track->setArrowColor(clBtnFace);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  PaintCounter ledPaints(led), panelPaints(panel), digitPaints(digits), barPaints(bar), trackPaints(track);
  struct Step {
    std::function<void()> set;
    PaintCounter* counter;
    bool repaint;
    const char* what;
  };
  const Step steps[] = {
      {[&] { led->setStatus(true); }, &ledPaints, false, "led on again"},
      {[&] { led->setStatus(false); }, &ledPaints, true, "led off"},
      {[&] { panel->setCaption(QString()); }, &panelPaints, false, "empty caption again"},
      {[&] { panel->setCaption(QStringLiteral("!")); }, &panelPaints, true, "caption"},
      {[&] { panel->setColor(clBtnFace); }, &panelPaints, false, "face colour again"},
      {[&] { panel->setColor(clRed); }, &panelPaints, true, "red"},
      {[&] { digits->setValue(0); }, &digitPaints, false, "digits 0 again"},
      {[&] { digits->setValue(7); }, &digitPaints, true, "digits 7"},
      {[&] { bar->setBarColorTo(clRed); }, &barPaints, false, "bar end colour again"},
      {[&] { bar->setBarColorTo(clLime); }, &barPaints, true, "bar end colour"},
      {[&] { track->setArrowColor(clBtnFace); }, &trackPaints, false, "marker colour again"},
      {[&] { track->setPosition(track->max() + 1); }, &trackPaints, false, "position out of range"},
      {[&] { track->setArrowColor(clRed); }, &trackPaints, true, "marker colour"},
  };
  // Each step zeroes only its own widget's counter and pumps events, so paints from earlier steps
  // cannot leak into its result.
  for (const Step& s : steps) {
    s.counter->count = 0;
    s.set();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.counter->count > 0, s.repaint) << s.what;
  }
}

// Renders the widget into an image with grab(), which works without showing it, and returns the
// centre pixel's colour.
QColor centre(QWidget& w) {
  const QImage img = w.grab().toImage();
  return img.pixelColor(img.width() / 2, img.height() / 2);
}

// Loose bounds on the centre pixel leave room for shading in the drawn lamp while still telling
// green from red.
TEST(Led, LitIsLimeAndUnlitIsRed) {
  Led led;
  led.resize(17, 17);
  led.setStatus(true);
  QColor c = centre(led);
  EXPECT_GT(c.green(), 200);
  EXPECT_LT(c.red(), 90);
  led.setStatus(false);
  c = centre(led);
  EXPECT_GT(c.red(), 200);
  EXPECT_LT(c.green(), 90);
}

// As TColor, 0x0E008A and 0x0000FF are a dark red and full red. The background inside the bevel
// must be navy, and the lit middle bar of an 8 must show at least three near-red pixels along the
// middle row.
TEST(Digits, NavyGroundAndLitSegmentsInTheGradientEnd) {
  Digits d;
  d.resize(49, 21);
  d.setGradientFrom(0x0E008A);
  d.setGradientTo(0x0000FF);
  d.setValue(8);
  const QImage img = d.grab().toImage();
  EXPECT_EQ(img.pixelColor(4, 4), QColor(0, 0, 0x80));  // inside the bevel: navy
  // The middle bar of the 8 is lit in (nearly) the end colour of the gradient.
  int lit = 0;
  for (int x = 0; x < img.width(); ++x) {
    const QColor c = img.pixelColor(x, img.height() / 2);
    if (c.red() > 230 && c.green() < 30 && c.blue() < 30) ++lit;
  }
  EXPECT_GE(lit, 3);
}

// setItemIndex clamps, so 5 selects the last item, index 1. click is raised only when the index
// changes, whether the program or the user selects, and exactly one button is checked at a time.
TEST(RadioGroup, SelectingRaisesClickOnlyOnAChange) {
  RadioGroup g;
  g.resize(185, 49);
  g.setColumns(2);
  g.setItems({QStringLiteral("Корень"), QStringLiteral("Логарифм")});
  g.setItemIndex(0);
  std::vector<int> clicks;
  QObject::connect(&g, &RadioGroup::click, [&] { clicks.push_back(g.itemIndex()); });
  struct Case {
    int set, index;
    std::vector<int> clicks;
  };
  // Chained cases: 0 again raises nothing, 5 moves to 1 and raises, 1 again raises nothing, 0
  // moves back and raises.
  const Case cases[] = {{0, 0, {}}, {5, 1, {1}}, {1, 1, {}}, {0, 0, {0}}};
  for (const Case& k : cases) {
    clicks.clear();
    g.setItemIndex(k.set);
    EXPECT_EQ(g.itemIndex(), k.index) << k.set;
    EXPECT_EQ(clicks, k.clicks) << k.set;
    EXPECT_TRUE(g.button(k.index)->isChecked());
    EXPECT_FALSE(g.button(1 - k.index)->isChecked());
  }
  // The user's choice: a new item raises the event, the selected one does not.
  clicks.clear();
  g.button(1)->click();
  // A second click on the already selected button changes nothing, so only one click is recorded.
  g.button(1)->click();
  EXPECT_EQ(clicks, std::vector<int>{1});
  // Two columns side by side.
  EXPECT_EQ(g.button(0)->y(), g.button(1)->y());
  EXPECT_LT(g.button(0)->x(), g.button(1)->x());
}

// A group box's font colour reaches every child that follows its parent's font, through nested
// groups and into a SpinEdit's inner line edit palette; a child with a colour of its own, and
// everything inside it, keeps its own.
TEST(GroupBox, FontColourReachesOnlyControlsWithoutAFontOfTheirOwn) {
  GroupBox outer;
  auto* label = new Label(&outer);
  auto* ownLabel = new Label(&outer);
  ownLabel->setFontColor(0x800000);
  auto* edit = new SpinEdit(&outer);
  auto* ownEdit = new SpinEdit(&outer);
  ownEdit->setFontColor(clWhite);
  auto* inner = new GroupBox(&outer);
  auto* innerLabel = new Label(inner);
  auto* radio = new RadioGroup(&outer);
  auto* ownInner = new GroupBox(&outer);
  ownInner->setFontColor(clBlue);
  auto* ownInnerLabel = new Label(ownInner);

  // Two colours show that a later change travels down as well as the first.
  for (TColor c : {TColor(0x808080), TColor(0)}) {
    outer.setFontColor(c);
    EXPECT_EQ(outer.fontColor(), c);
    EXPECT_EQ(label->fontColor(), c);
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), toQColor(c));
    EXPECT_EQ(edit->fontColor(), c);
    EXPECT_EQ(edit->lineEdit()->palette().color(QPalette::Active, QPalette::Text), toQColor(c));
    EXPECT_EQ(inner->fontColor(), c);
    EXPECT_EQ(innerLabel->fontColor(), c);
    EXPECT_EQ(radio->fontColor(), c);
    EXPECT_EQ(ownLabel->fontColor(), TColor(0x800000));
    EXPECT_EQ(ownEdit->fontColor(), clWhite);
    EXPECT_EQ(ownInner->fontColor(), clBlue);
    EXPECT_EQ(ownInnerLabel->fontColor(), clBlue);
  }
  // A colour set on a control itself gives it a font of its own from then on.
  label->setFontColor(clRed);
  outer.setFontColor(0x808080);
  EXPECT_FALSE(label->parentFont());
  EXPECT_EQ(label->fontColor(), clRed);
}

// Widgets given a parent after creation take the panel's colour when first polished rather than at
// setParent, and one turned into a window of its own is left out. setParentFont(true) takes the
// container's colour at once and follows later changes.
TEST(Panel, ControlsMovedInTakeItsFontColourWhenPolishedAndOnParentFont) {
  Panel panel;
  panel.setFontColor(clRed);
  // Made outside and moved in: the colour reaches them when they are first polished.
  auto* label = new Label;
  auto* group = new GroupBox;
  auto* ownEdit = new SpinEdit;
  ownEdit->setFontColor(clWhite);
  auto* window = new Label;
  for (QWidget* w : std::initializer_list<QWidget*>{label, group, ownEdit, window}) w->setParent(&panel);
  // The window flag is set before polishing, so the panel's colour is never applied to it.
  window->setWindowFlags(Qt::Window);
  // Made inside the group before polishing, so the colour reaches it only through the group.
  auto* innerLabel = new Label(group);
  for (QWidget* w : std::initializer_list<QWidget*>{label, group, ownEdit, window}) w->ensurePolished();
  EXPECT_EQ(label->fontColor(), clRed);
  EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), toQColor(clRed));
  EXPECT_EQ(group->fontColor(), clRed);
  EXPECT_EQ(innerLabel->fontColor(), clRed) << "passed on by the group it sits in";
  EXPECT_EQ(ownEdit->fontColor(), clWhite);
  EXPECT_EQ(window->fontColor(), clWindowText) << "a window of its own is not inside the panel";

  // Giving up a font of its own takes the container's colour at once.
  ownEdit->setParentFont(true);
  EXPECT_EQ(ownEdit->fontColor(), clRed);
  EXPECT_EQ(ownEdit->lineEdit()->palette().color(QPalette::Active, QPalette::Text), toQColor(clRed));
  panel.setFontColor(clBlue);
  EXPECT_EQ(ownEdit->fontColor(), clBlue);
  EXPECT_EQ(innerLabel->fontColor(), clBlue);
}

// Buttons with the same group index act as one set: clicking one puts it down and raises the
// others before click is raised, so handlers see the new states. Clicking a button already down
// keeps it down yet still raises click. Group 2 is left alone.
TEST(SpeedButton, OneOfAGroupIsDownAndEveryClickIsReported) {
  QWidget parent;
  auto* a = new SpeedButton(&parent);
  auto* b = new SpeedButton(&parent);
  auto* c = new SpeedButton(&parent);
  auto* loose = new SpeedButton(&parent);
  int y = 0;
  for (SpeedButton* s : {a, b, c, loose}) {
    s->setGeometry(0, y, 97, 23);
    y += 25;
  }
  a->setGroupIndex(1);
  b->setGroupIndex(1);
  c->setGroupIndex(1);
  loose->setGroupIndex(2);
  a->setDown(true);
  loose->setDown(true);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  // Each entry is the a, b, c down states captured inside a click handler.
  std::vector<std::vector<bool>> seen;  // the down states as each click handler sees them
  for (SpeedButton* s : {a, b, c})
    QObject::connect(s, &SpeedButton::click, [&] { seen.push_back({a->isDown(), b->isDown(), c->isDown()}); });
  QTest::mouseClick(b, Qt::LeftButton);
  QTest::mouseClick(b, Qt::LeftButton);  // a down button stays down
  QTest::mouseClick(c, Qt::LeftButton);
  const std::vector<std::vector<bool>> expected = {{false, true, false}, {false, true, false}, {false, false, true}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(loose->isDown());  // another group is left alone
}

TEST(NavPanelButton, ClickAndHotCaption) {
  QWidget window;
  auto* button = new NavPanelButton(&window);
  button->setGeometry(10, 10, 90, 25);
  button->setText(QStringLiteral("Выход"));
  window.resize(120, 50);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int clicks = 0;
  QObject::connect(button, &NavPanelButton::click, [&] { ++clicks; });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  // Events are sent directly with local, scene and global positions, so no real pointer movement
  // is needed; Enter makes the button hot and Leave clears it.
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
  QApplication::sendEvent(button, &enter);
  EXPECT_TRUE(button->isHot());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_FALSE(button->isHot());
}

// Widths are comma-separated; each panel's left is the running sum (0, 120, 280), and the last
// keeps its 288 width, ending before 568 of the 856-wide bar. Text for an index past the last
// panel is dropped and reads empty.
TEST(StatusBar, FixedPanelsFromTheLayoutString) {
  StatusBar bar;
  bar.resize(856, 22);
  bar.setPanelWidths(QStringLiteral("120,160,288"));
  EXPECT_EQ(bar.panelCount(), 3);
  EXPECT_EQ(bar.panelWidths(), QStringLiteral("120,160,288"));
  EXPECT_EQ(bar.panelRect(1).left(), 120);
  EXPECT_EQ(bar.panelRect(2).left(), 280);
  EXPECT_LT(bar.panelRect(2).right(), 568);  // the last panel is not stretched
  bar.setPanelText(1, QStringLiteral("Устройство не подключено"));
  EXPECT_EQ(bar.panelText(1), QStringLiteral("Устройство не подключено"));
  bar.setPanelText(3, QStringLiteral("x"));  // no such panel
  EXPECT_EQ(bar.panelText(3), QString());
}

// Expects a scalable family named Tahoma to be registered in the font database.
TEST(Fonts, TahomaStandsIn) {
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tahoma")));
  EXPECT_TRUE(QFontDatabase::isScalable(QStringLiteral("Tahoma")));
}

// A font is taken for its family, whatever its file is called; files of other families and
// files that are no font are left out.
TEST(Fonts, FoundByFamilyNotFileName) {
  // A Courier font from the wine fonts data is copied under a new name next to a text file with a
  // .ttf suffix; Courier must be unknown beforehand, or finding it would prove nothing.
  const QString courier =
      QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("wine/fonts/courier.ttf"));
  ASSERT_FALSE(courier.isEmpty()) << "fonts-wine is not installed";
  ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("Courier")));
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(courier, dir.filePath(QStringLiteral("renamed.ttf"))));
  QFile junk(dir.filePath(QStringLiteral("notes.ttf")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a font");
  junk.close();

  const QStringList before = QFontDatabase::families();
  // An unknown family returns false and registers nothing, not even the Courier file present; the
  // requested family is found by its family name despite the renamed file, and the non-font file
  // is skipped without failing the load.
  EXPECT_FALSE(LoadFontFamily(QStringLiteral("No Such Family"), {dir.path()}));
  EXPECT_EQ(QFontDatabase::families(), before);
  EXPECT_TRUE(LoadFontFamily(QStringLiteral("Courier"), {dir.path()}));
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Courier")));
}

}  // namespace
