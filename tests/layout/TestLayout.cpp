// The main window against its layout tables: every control with its kind, parent, place,
// texts, tips, ranges, design values, colours and fonts, and every event bound by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMap>
#include <QMetaMethod>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "PanelState.h"
#include "TestSupport.h"
#include "controls/ColorTrackBar.h"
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
#include "hid/HidDeviceController.h"
#include "main.h"

// Failures show texts as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Every test builds its own main window, never shown, and checks it against the tables below or
// against the layout file read at the end.
class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    // Panel state is reset before the window exists, so NoHandlerRunsWhileTheLayoutIsRead can find
    // it all zero afterwards, and it is reset again after the window is gone so the next test
    // starts the same way.
    ResetPanelState();
    frm = std::make_unique<TfrmMain>();
  }
  void TearDown() override {
    frm.reset();
    ResetPanelState();
  }

  template <class T = QWidget>
  T* get(const char* name) const {
    // Looks the control up by object name among all descendants, and by kind T.
    T* w = frm->findChild<T*>(QString::fromUtf8(name));
    // A missing control is a non-fatal failure and null is returned, so callers skip that row with
    // continue and go on checking the rest.
    if (!w) ADD_FAILURE() << "no control " << name << " of the expected kind";
    return w;
  }

  std::unique_ptr<TfrmMain> frm;
};

// ---------------------------------------------------------------- places

// w == 0: an auto-sized label; its width follows its text.
struct Place {
  const char* name;
  const char* kind;
  const char* parent;
  // Position in the parent's coordinates; size is checked only where w is nonzero.
  int x, y, w, h;
};

// Table of the fixed-name controls, grouped by the box they stand in: the window's bands, then the
// colour group, the colour-music group and the band markers.
std::vector<Place> places() {
  std::vector<Place> p = {
      {"Panel1", "Panel", "TfrmMain", 0, 0, 856, 25},
      {"lblMAN", "Label", "Panel1", 8, 4, 0, 0},
      {"lblPRD", "Label", "Panel1", 400, 4, 0, 0},
      {"LED1", "Led", "Panel1", 816, 4, 17, 17},
      {"gbUroven", "GroupBox", "TfrmMain", 8, 33, 841, 256},
      {"gbPolosa", "GroupBox", "TfrmMain", 8, 296, 841, 89},
      {"rgManual", "GroupBox", "TfrmMain", 8, 392, 841, 201},
      {"StatusBar", "StatusBar", "TfrmMain", 0, 600, 856, 22},
      // colour group
      {"tbB", "ColorTrackBar", "rgManual", 8, 26, 473, 25},
      {"tbG", "ColorTrackBar", "rgManual", 8, 58, 473, 25},
      {"tbY", "ColorTrackBar", "rgManual", 8, 90, 473, 25},
      {"tbR", "ColorTrackBar", "rgManual", 8, 122, 473, 25},
      {"tbT", "ColorTrackBar", "rgManual", 8, 162, 473, 25},
      {"edB", "Digits", "rgManual", 488, 31, 49, 21},
      {"edG", "Digits", "rgManual", 488, 64, 49, 21},
      {"edY", "Digits", "rgManual", 488, 95, 49, 21},
      {"edR", "Digits", "rgManual", 488, 128, 49, 21},
      {"lblName", "Label", "rgManual", 176, 152, 0, 0},
      {"lblT", "Label", "rgManual", 493, 174, 0, 0},
      {"cmdSave", "NavPanelButton", "rgManual", 573, 168, 90, 25},
      {"cmdExit", "NavPanelButton", "rgManual", 725, 168, 90, 25},
      {"rgZad", "GroupBox", "rgManual", 544, 16, 153, 73},
      {"Label2", "Label", "rgZad", 8, 20, 0, 0},
      {"spMax", "SpinEdit", "rgZad", 80, 12, 57, 21},
      {"Label1", "Label", "rgZad", 8, 48, 0, 0},
      {"spMin", "SpinEdit", "rgZad", 80, 44, 57, 21},
      {"gbZad", "GroupBox", "rgManual", 544, 96, 153, 65},
      {"lblZad", "Label", "gbZad", 58, 31, 0, 0},
      {"GroupBox2", "GroupBox", "rgManual", 704, 16, 129, 145},
      {"cmdAvt", "SpeedButton", "GroupBox2", 16, 13, 97, 23},
      {"cmdRuc", "SpeedButton", "GroupBox2", 16, 38, 97, 23},
      {"cmdCmu", "SpeedButton", "GroupBox2", 16, 63, 97, 23},
      {"cmdTime", "SpeedButton", "GroupBox2", 16, 88, 97, 23},
      {"cmdOff", "SpeedButton", "GroupBox2", 16, 113, 97, 23},
      // colour-music group
      {"bB", "ColorTrackBar", "gbUroven", 8, 25, 385, 25},
      {"bG", "ColorTrackBar", "gbUroven", 8, 55, 385, 25},
      {"bY", "ColorTrackBar", "gbUroven", 8, 84, 385, 25},
      {"bR", "ColorTrackBar", "gbUroven", 8, 114, 385, 25},
      {"edBlue", "Digits", "gbUroven", 400, 30, 41, 21},
      {"edGreen", "Digits", "gbUroven", 400, 61, 41, 21},
      {"edYellow", "Digits", "gbUroven", 400, 90, 41, 21},
      {"edRed", "Digits", "gbUroven", 400, 120, 41, 21},
      {"Label6", "Label", "gbUroven", 465, 10, 0, 0},
      {"seMinB", "SpinEdit", "gbUroven", 456, 32, 57, 21},
      {"seMaxB", "SpinEdit", "gbUroven", 528, 32, 57, 21},
      {"seMinG", "SpinEdit", "gbUroven", 456, 61, 57, 21},
      {"seMaxG", "SpinEdit", "gbUroven", 528, 61, 57, 21},
      {"seMinY", "SpinEdit", "gbUroven", 456, 90, 57, 21},
      {"seMaxY", "SpinEdit", "gbUroven", 528, 90, 57, 21},
      {"seMinR", "SpinEdit", "gbUroven", 456, 118, 57, 21},
      {"seMaxR", "SpinEdit", "gbUroven", 528, 118, 57, 21},
      {"Panel2", "Panel", "gbUroven", 592, 14, 241, 227},
      {"pnlLeft", "Panel", "Panel2", 8, 8, 224, 193},
      {"pnlB", "Panel", "Panel2", 8, 205, 41, 19},
      {"pnlG", "Panel", "Panel2", 67, 205, 41, 19},
      {"pnlY", "Panel", "Panel2", 130, 205, 41, 19},
      {"pnlR", "Panel", "Panel2", 192, 205, 41, 19},
      {"rgTipComp", "RadioGroup", "gbUroven", 8, 144, 185, 49},
      {"gbComp", "GroupBox", "gbUroven", 8, 200, 185, 49},
      {"tbOs", "SpinEdit", "gbComp", 56, 20, 57, 21},
      {"gbFon", "GroupBox", "gbUroven", 200, 144, 385, 49},
      {"tbZatF", "SpinEdit", "gbFon", 8, 19, 57, 21},
      {"Label3", "Label", "gbFon", 72, 23, 0, 0},
      {"seFB", "SpinEdit", "gbFon", 104, 19, 57, 21},
      {"seFG", "SpinEdit", "gbFon", 176, 19, 57, 21},
      {"seFY", "SpinEdit", "gbFon", 248, 19, 57, 21},
      {"seFR", "SpinEdit", "gbFon", 320, 19, 57, 21},
      {"lblZat", "Label", "gbUroven", 208, 197, 0, 0},
      {"tbZat", "SpinEdit", "gbUroven", 208, 220, 57, 21},
      {"Label16", "Label", "gbUroven", 272, 224, 0, 0},
      {"lblSleep", "Label", "gbUroven", 376, 197, 0, 0},
      {"tbSleep", "SpinEdit", "gbUroven", 376, 220, 57, 21},
      {"lblARU", "Label", "gbUroven", 448, 197, 0, 0},
      {"tbARU", "SpinEdit", "gbUroven", 448, 220, 57, 21},
      {"lblKind", "Label", "gbUroven", 520, 197, 0, 0},
      {"tbKind", "SpinEdit", "gbUroven", 520, 220, 57, 21},
      // band group: baseline and markers (ticks and labels below)
      {"Shape1", "Shape", "gbPolosa", 2, 64, 838, 2},
      {"polR", "Panel", "gbPolosa", 72, 47, 185, 10},
      {"polG", "Panel", "gbPolosa", 416, 26, 185, 10},
      {"polY", "Panel", "gbPolosa", 240, 36, 185, 10},
      {"polB", "Panel", "gbPolosa", 584, 16, 185, 10},
  };
  static QList<QByteArray> names;  // keeps the generated names alive
  for (int n = 1; n <= 16; ++n) {
    names << "BarL" + QByteArray::number(n);
    // The 16 spectrum bars stand side by side in pnlLeft, 13 px apart: BarL1 at x 8 and BarL16 at
    // 8 + 13 × 15 = 203, ending at 216, within the panel's width of 224.
    p.push_back({names.back().constData(), "GradientProgressBar", "pnlLeft", 8 + 13 * (n - 1), 8, 13, 177});
  }
  return p;
}

// The frequency scale: a long tick and a label per 1000 Hz, a short tick after each but the last.
struct ScaleRow {
  // The frequency each row marks, 0 to 10000 in steps of 1000.
  int hz;
  const char* major;
  int majorX;
  const char* label;
  int labelX;
  const char* minor;
  // The x of the short tick; unused where minor is null.
  int minorX;
};
// Eleven rows; the last one, at 10000 Hz, has no short tick after it.
const ScaleRow kScale[] = {
    {0, "Shape3", 2, "Label5", 5, "Shape13", 44},           {1000, "Shape7", 84, "Label9", 72, "Shape14", 126},
    {2000, "Shape5", 168, "Label8", 156, "Shape15", 210},   {3000, "Shape8", 252, "Label10", 240, "Shape16", 294},
    {4000, "Shape2", 336, "Label4", 321, "Shape17", 378},   {5000, "Shape9", 420, "Label11", 408, "Shape18", 462},
    {6000, "Shape6", 504, "Label12", 496, "Shape19", 546},  {7000, "Shape10", 588, "Label13", 576, "Shape20", 630},
    {8000, "Shape11", 672, "Label14", 662, "Shape21", 714}, {9000, "Shape12", 756, "Label15", 744, "Shape22", 798},
    {10000, "Shape4", 838, "Label7", 808, nullptr, 0},
};

// Adds three controls per scale row to the fixed table: a 2×20 long tick at y 45, an auto-sized
// label at y 72 and, except on the last row, a 1×10 short tick at y 55. Row 1000 gives Shape7 at
// (84, 45), Label9 at (72, 72) and Shape14 at (126, 55).
std::vector<Place> allPlaces() {
  std::vector<Place> p = places();
  for (const ScaleRow& r : kScale) {
    p.push_back({r.major, "Shape", "gbPolosa", r.majorX, 45, 2, 20});
    p.push_back({r.label, "Label", "gbPolosa", r.labelX, 72, 0, 0});
    if (r.minor) p.push_back({r.minor, "Shape", "gbPolosa", r.minorX, 55, 1, 10});
  }
  return p;
}

TEST_F(Layout, EveryControlHasItsKindParentAndPlace) {
  for (const Place& p : allPlaces()) {
    SCOPED_TRACE(p.name);
    QWidget* w = get(p.name);
    if (!w) continue;
    // The exact class name is compared, so a subclass of the expected kind fails here.
    EXPECT_STREQ(w->metaObject()->className(), p.kind);
    // Fatal, because the next line would use a null parent; it ends the whole test.
    ASSERT_TRUE(w->parentWidget());
    EXPECT_EQ(w->parentWidget()->objectName(), QString::fromUtf8(p.parent));
    // pos() is relative to the parent widget, matching the table's coordinates.
    EXPECT_EQ(w->pos(), QPoint(p.x, p.y));
    if (p.w) {
      EXPECT_EQ(w->size(), QSize(p.w, p.h));
    }
    // Everything is visible and enabled at design; activation decides what is switched off.
    EXPECT_FALSE(w->isHidden());
    EXPECT_TRUE(w->isEnabled());
  }
}

TEST_F(Layout, NoControlBeyondTheTables) {
  QSet<QString> listed;
  for (const Place& p : allPlaces()) listed << QString::fromUtf8(p.name);
  // findChildren searches all descendants, so controls nested several boxes deep are covered, and
  // any named one missing from the tables is a failure.
  for (QWidget* w : frm->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;  // parts of a control
    EXPECT_TRUE(listed.contains(name)) << "unlisted control " << name.toStdString();
  }
}

TEST_F(Layout, MarkersStandOverTheScale) {
  // Later siblings paint over earlier ones: every marker must come after every tick.
  QWidget* group = get("gbPolosa");
  ASSERT_TRUE(group);
  // These start values let a group with no ticks or no markers pass: -1 lies below any index and 1
  // << 30 above any.
  int lastShape = -1, firstMarker = 1 << 30;
  const QObjectList kids = group->children();
  // Only the order matters: with the last Shape at index 20 and the first pol panel at 30 the
  // check passes, while a pol panel at index 3 would fail it.
  for (int i = 0; i < kids.size(); ++i) {
    const QString n = kids[i]->objectName();
    if (n.startsWith(QLatin1String("Shape"))) lastShape = i;
    if (n.startsWith(QLatin1String("pol"))) firstMarker = std::min(firstMarker, i);
  }
  EXPECT_LT(lastShape, firstMarker);
}

// ---------------------------------------------------------------- the frame

TEST_F(Layout, WindowFrame) {
  // The window's own name is TfrmMain, the name the tables use as the top-level parent.
  EXPECT_EQ(frm->objectName(), QStringLiteral("TfrmMain"));
  EXPECT_EQ(frm->windowTitle(), QStringLiteral("Цветомузыкальное устройство."));
  EXPECT_EQ(frm->size(), QSize(856, 622));
  EXPECT_EQ(frm->pos(), QPoint(479, 182));
  // Fixed size: no resizing either way.
  EXPECT_EQ(frm->minimumSize(), QSize(856, 622));
  EXPECT_EQ(frm->maximumSize(), QSize(856, 622));
  // A caption without a system menu and without minimise, maximise and close buttons.
  const Qt::WindowFlags f = frm->windowFlags();
  // A top-level window, not a dialog or tool window.
  EXPECT_EQ(frm->windowType(), Qt::Window);
  // CustomizeWindowHint makes the platform use only the hints that are set, so the button hints
  // checked as absent below are really off.
  EXPECT_TRUE(f & Qt::CustomizeWindowHint);
  EXPECT_TRUE(f & Qt::WindowTitleHint);
  EXPECT_FALSE(f & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
  // The background is the system face colour, converted from TColor by toQColor.
  EXPECT_EQ(frm->palette().color(QPalette::Window), toQColor(clBtnFace));
}

TEST_F(Layout, CreatingTheWindowWarnsOfNothing) {
  // The shared main fails on any Qt warning; make the point here, after a second window too.
  auto second = std::make_unique<TfrmMain>();
  second.reset();
  EXPECT_TRUE(velmora_test::takeWarnings().isEmpty());
}

TEST_F(Layout, NoHandlerRunsWhileTheLayoutIsRead) {
  // Every editor and slider got its design value while the layout was read; had a handler run,
  // it would have stored that value (the band edges, the fade, the background colour...).
  TSettings zero;
  // A zeroed TSettings is the reference, and memcmp compares every byte, so any field written by a
  // handler during construction fails the check.
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&Settings, &zero, sizeof zero), 0);
  EXPECT_EQ(Mode, 0);
}

TEST_F(Layout, ControllerAndTimerComeWithTheWindow) {
  // The HID controller and render timer come with the window; the timer is named, stopped and set
  // to 50 ms, so it runs only once something starts it.
  ASSERT_TRUE(frm->HidCtl);
  EXPECT_EQ(frm->HidCtl->objectName(), QStringLiteral("HidCtl"));
  ASSERT_TRUE(frm->TimerRender);
  EXPECT_EQ(frm->TimerRender->objectName(), QStringLiteral("TimerRender"));
  EXPECT_FALSE(frm->TimerRender->isActive());
  EXPECT_EQ(frm->TimerRender->interval(), 50);
}

// ---------------------------------------------------------------- controls by kind

TEST_F(Layout, ColourTrackBars) {
  struct Row {
    const char* name;
    int min, max, position;
    TColor arrow, from, to;
  };
  // The colour group's bars (tb…) run 0 to 255 from 0, except tbT, which runs 1 to 100 from 1; the
  // colour-music bars (b…) run 1 to 255, bB starting at 1 and the other three at 2.
  const Row rows[] = {
      {"tbB", 0, 255, 0, 0xFF0000, 0x800000, 0xFF0000}, {"tbG", 0, 255, 0, 0x00FF00, 0x008000, 0x00FF00},
      {"tbY", 0, 255, 0, 0x00FFFF, 0x026A68, 0x00FFFF}, {"tbR", 0, 255, 0, 0x0000FF, 0x000080, 0x0000FF},
      {"tbT", 1, 100, 1, 0xFF00FF, 0x000080, 0xFF80FF}, {"bB", 1, 255, 1, 0xFF0000, 0x800000, 0xFF0000},
      {"bG", 1, 255, 2, 0x00FF00, 0x008000, 0x00FF00},  {"bY", 1, 255, 2, 0x00FFFF, 0x026A68, 0x00FFFF},
      {"bR", 1, 255, 2, 0x0000FF, 0x000080, 0x0000FF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* t = get<ColorTrackBar>(r.name);
    if (!t) continue;
    EXPECT_EQ(t->min(), r.min);
    EXPECT_EQ(t->max(), r.max);
    EXPECT_EQ(t->position(), r.position);
    EXPECT_EQ(t->arrowColor(), r.arrow);
    EXPECT_EQ(t->colorFrom(), r.from);
    EXPECT_EQ(t->colorTo(), r.to);
  }
}

TEST_F(Layout, SpinEditors) {
  struct Row {
    const char* name;
    double min, max, value;
    const char* shown;
  };
  const Row rows[] = {
      {"spMax", 2, 255, 40, "40"},        {"spMin", 1, 255, 5, "5"},
      {"seMinB", 1, 10500, 3000, "3000"}, {"seMaxB", 1, 10000, 10000, "10000"},
      {"seMinG", 1, 10500, 1500, "1500"}, {"seMaxG", 1, 10000, 3000, "3000"},
      {"seMinY", 1, 10500, 540, "540"},   {"seMaxY", 1, 10000, 1500, "1500"},
      {"seMinR", 1, 10500, 1, "1"},       {"seMaxR", 1, 10000, 540, "540"},
      {"tbOs", 1.1, 10, 2, "2.00"},       {"tbZatF", 1, 65535, 1000, "1000"},
      {"seFB", 0, 255, 255, "255"},       {"seFG", 0, 255, 0, "0"},
      {"seFY", 0, 255, 0, "0"},           {"seFR", 0, 255, 255, "255"},
      {"tbZat", 1, 65535, 1000, "1000"},  {"tbSleep", 1, 255, 80, "80"},
      {"tbARU", 1, 50, 5, "5"},           {"tbKind", 1, 255, 50, "50"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* e = get<SpinEdit>(r.name);
    if (!e) continue;
    // EXPECT_DOUBLE_EQ allows a few ulps, so tbOs's 1.1 and 0.1 compare as written.
    EXPECT_DOUBLE_EQ(e->minValue(), r.min);
    EXPECT_DOUBLE_EQ(e->maxValue(), r.max);
    EXPECT_DOUBLE_EQ(e->value(), r.value);
    EXPECT_EQ(e->text(), QString::fromLatin1(r.shown));  // the tests run in the C locale
    EXPECT_TRUE(e->centered());
    // tbOs is the only fractional editor, with two decimals and steps of 0.1; every other editor
    // shows whole numbers and steps by 1.
    const bool fractional = QByteArray(r.name) == "tbOs";
    EXPECT_EQ(e->decimals(), fractional ? 2 : 0);
    EXPECT_DOUBLE_EQ(e->increment(), fractional ? 0.1 : 1);
  }

  // The background editors carry their channel's colour; everything else the system's field.
  struct Look {
    const char* name;
    TColor field, text;
  };
  // Each background editor is filled with its channel's colour; seFB and seFR take white text, and
  // seFG and seFY black.
  const Look looks[] = {{"seFB", 0xFF0000, 0xFFFFFF},
                        {"seFG", 0x00FF00, 0x000000},
                        {"seFY", 0x00FFFF, 0x000000},
                        {"seFR", 0x0000FF, 0xFFFFFF}};
  for (const Look& l : looks) {
    SCOPED_TRACE(l.name);
    auto* e = get<SpinEdit>(l.name);
    if (!e) continue;
    EXPECT_EQ(e->color(), l.field);
    EXPECT_EQ(e->fontColor(), l.text);
    // Each keeps a font of its own, so its text colour is not the group's.
    EXPECT_FALSE(e->parentFont());
  }
  // Every SpinEdit in the window except those whose names begin with seF.
  for (SpinEdit* e : frm->findChildren<SpinEdit*>()) {
    if (e->objectName().startsWith(QLatin1String("seF"))) continue;
    SCOPED_TRACE(e->objectName().toStdString());
    EXPECT_EQ(e->color(), clWindow);
    // Their text colour follows the group box they stand in.
    EXPECT_TRUE(e->parentFont());
  }
}

TEST_F(Layout, DigitDisplays) {
  struct Row {
    const char* name;
    double value;
    TColor from, to;
  };
  // The colour-group displays start at 0 and the colour-music ones at 1; each gradient runs from a
  // darker value to the full channel colour.
  const Row rows[] = {
      {"edB", 0, 0xA00000, 0xFF0000},      {"edG", 0, 0x01691E, 0x00FF00},    {"edY", 0, 0x026A68, 0x00FFFF},
      {"edR", 0, 0x0E008A, 0x0000FF},      {"edBlue", 1, 0xA00000, 0xFF0000}, {"edGreen", 1, 0x01691E, 0x00FF00},
      {"edYellow", 1, 0x026A68, 0x00FFFF}, {"edRed", 1, 0x0E008A, 0x0000FF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* d = get<Digits>(r.name);
    if (!d) continue;
    EXPECT_DOUBLE_EQ(d->value(), r.value);
    EXPECT_EQ(d->gradientFrom(), r.from);
    EXPECT_EQ(d->gradientTo(), r.to);
  }
}

TEST_F(Layout, SpectrumBars) {
  // Every bar runs 0 to 50 from 0 on the same background; only BarL10 ends its gradient in
  // 0x00FF00, and the other fifteen end it in 0x0000FF.
  for (int n = 1; n <= 16; ++n) {
    const QByteArray name = "BarL" + QByteArray::number(n);
    SCOPED_TRACE(name.constData());
    auto* b = get<GradientProgressBar>(name.constData());
    if (!b) continue;
    EXPECT_EQ(b->min(), 0);
    EXPECT_EQ(b->max(), 50);
    EXPECT_EQ(b->position(), 0);
    EXPECT_EQ(b->barColorFrom(), 0x0B5504u);
    EXPECT_EQ(b->barColorTo(), n == 10 ? 0x00FF00u : 0x0000FFu);
    EXPECT_EQ(b->color(), 0x0D6B05u);
  }
}

TEST_F(Layout, PanelsAndMarkers) {
  struct Row {
    const char* name;
    int outer, inner;
    TColor color;
  };
  // The band markers (pol…) carry their channel's colour; every other panel uses the system face
  // colour.
  const Row rows[] = {
      {"Panel1", Panel::Lowered, Panel::None, clBtnFace},  {"Panel2", Panel::Raised, Panel::Lowered, clBtnFace},
      {"pnlLeft", Panel::Raised, Panel::Space, clBtnFace}, {"pnlB", Panel::Lowered, Panel::None, clBtnFace},
      {"pnlG", Panel::Lowered, Panel::None, clBtnFace},    {"pnlY", Panel::Lowered, Panel::None, clBtnFace},
      {"pnlR", Panel::Lowered, Panel::None, clBtnFace},    {"polR", Panel::Lowered, Panel::None, 0x0000FF},
      {"polG", Panel::Lowered, Panel::None, 0x00FF00},     {"polY", Panel::Lowered, Panel::None, 0x00FFFF},
      {"polB", Panel::Lowered, Panel::None, 0xFF0000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* p = get<Panel>(r.name);
    if (!p) continue;
    EXPECT_EQ(p->bevelOuter(), r.outer);
    EXPECT_EQ(p->bevelInner(), r.inner);
    EXPECT_EQ(p->color(), r.color);
    EXPECT_TRUE(p->caption().isEmpty());
  }
  // The spectrum panel takes the focus by Tab.
  if (QWidget* p2 = get("Panel2")) {
    // focusPolicy is a bit mask, so only the Tab bit is tested; StrongFocus also passes.
    EXPECT_TRUE(p2->focusPolicy() & Qt::TabFocus);
  }
  // The four overload indicators keep their own white font.
  for (const char* name : {"pnlB", "pnlG", "pnlY", "pnlR"}) {
    SCOPED_TRACE(name);
    auto* p = get<Panel>(name);
    if (!p) continue;
    EXPECT_EQ(p->fontColor(), clWhite);
    EXPECT_FALSE(p->parentFont());
  }
  if (auto* g = get<GroupBox>("gbZad")) {
    EXPECT_EQ(g->color(), clBtnFace);
  }
}

TEST_F(Layout, TextsAndCaptions) {
  struct Row {
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {"lblMAN", "lblMAN"},
      {"lblPRD", "lblPRD"},
      {"lblName", "Задержка в режиме \"По времени\""},
      {"lblT", "0,3 сек"},
      {"Label2", "Максимум"},
      {"Label1", "Минимум"},
      {"lblZad", "0 сек"},
      {"Label6", "Частота каналов, Гц"},
      {"Label3", "мкс"},
      {"Label16", "мкс"},
      {"lblZat", "Затухание цвета"},
      {"lblSleep", "Задержка"},
      {"lblARU", "АРУ"},
      {"lblKind", "Усиление"},
      {"gbUroven", " Управление режимами ЦМУ "},
      {"gbPolosa", " Частотные полосы ЦМУ "},
      {"rgManual", " Управление цветом "},
      {"rgZad", " Задержки "},
      {"gbZad", " Задержка "},
      {"GroupBox2", ""},
      {"rgTipComp", " Тип компрессии "},
      {"gbComp", " Степень лог. компрессии "},
      {"gbFon", " Управление фоновой подсветкой "},
      {"cmdSave", "Сохранить"},
      {"cmdExit", "Выход"},
      {"cmdAvt", "Автомат"},
      {"cmdRuc", "Ручной"},
      {"cmdCmu", "ЦМУ"},
      {"cmdTime", "По времени"},
      {"cmdOff", "Выключить"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QWidget* w = get(r.name);
    if (!w) continue;
    QString text;
    // The text is read according to the widget's Qt base class, as label text, group-box title or
    // button text; a control of none of these kinds fails.
    if (auto* l = qobject_cast<QLabel*>(w))
      text = l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
      text = g->title();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      text = b->text();
    else
      ADD_FAILURE() << "no text on this kind";
    EXPECT_EQ(text, QString::fromUtf8(r.text));
  }
  for (const ScaleRow& s : kScale) {
    if (auto* l = get<QLabel>(s.label)) {
      // Each scale label shows its frequency as a plain integer; Label9, for example, shows 1000.
      EXPECT_EQ(l->text(), QString::number(s.hz)) << s.label;
    }
  }
  // Labels show plain text, as a device's strings must be shown later.
  for (QLabel* l : frm->findChildren<QLabel*>())
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();

  auto* rg = get<RadioGroup>("rgTipComp");
  ASSERT_TRUE(rg);
  // Two items in two columns, with index 0 selected at design.
  EXPECT_EQ(rg->items(), (QStringList{QStringLiteral("Корень"), QStringLiteral("Логарифм")}));
  EXPECT_EQ(rg->columns(), 2);
  EXPECT_EQ(rg->itemIndex(), 0);

  auto* sb = get<StatusBar>("StatusBar");
  ASSERT_TRUE(sb);
  // Three status panels of 120, 160 and 288 pixels, all empty at design.
  EXPECT_EQ(sb->panelWidthList(), (QList<int>{120, 160, 288}));
  for (int i = 0; i < sb->panelCount(); ++i) EXPECT_TRUE(sb->panelText(i).isEmpty());

  auto* led = get<Led>("LED1");
  ASSERT_TRUE(led);
  // The LED is on at design.
  EXPECT_TRUE(led->status());
  EXPECT_EQ(led->colorOn(), 0x00FF00u);
  EXPECT_EQ(led->colorOff(), 0x0000FFu);
}

TEST_F(Layout, Buttons) {
  struct Nav {
    const char* name;
    TColor from, to, hotFrom, hotTo, downFrom, downTo;
  };
  // Each navigation button has plain, hot and pressed gradient pairs; cmdSave's hot and pressed
  // pairs run its plain pair in reverse.
  const Nav navs[] = {{"cmdSave", 0x92FEB3, 0x008000, 0x008000, 0x92FEB3, 0x008000, 0x92FEB3},
                      {"cmdExit", 0xFFFF00, 0xFF0000, 0xFF0000, 0xFFFF80, 0xFF0000, 0xFFFF00}};
  for (const Nav& n : navs) {
    SCOPED_TRACE(n.name);
    auto* b = get<NavPanelButton>(n.name);
    if (!b) continue;
    EXPECT_EQ(b->fromColor(), n.from);
    EXPECT_EQ(b->toColor(), n.to);
    EXPECT_EQ(b->hotFromColor(), n.hotFrom);
    EXPECT_EQ(b->hotToColor(), n.hotTo);
    EXPECT_EQ(b->downFromColor(), n.downFrom);
    EXPECT_EQ(b->downToColor(), n.downTo);
    EXPECT_EQ(b->fontColor(), clYellow);
    EXPECT_EQ(b->hotFontColor(), clRed);
  }
  if (auto* b = get<NavPanelButton>("cmdSave")) {
    EXPECT_EQ(b->separatorColor(), 0x797979u);
  }

  // One exclusive group, automatic mode down.
  for (const char* name : {"cmdAvt", "cmdRuc", "cmdCmu", "cmdTime", "cmdOff"}) {
    SCOPED_TRACE(name);
    auto* b = get<SpeedButton>(name);
    if (!b) continue;
    // All five mode buttons share group index 1, and only cmdAvt is down at design.
    EXPECT_EQ(b->groupIndex(), 1);
    EXPECT_EQ(b->isDown(), QByteArray(name) == "cmdAvt");
    EXPECT_EQ(b->fontColor(), clBlack);
  }
}

// ---------------------------------------------------------------- fonts

TEST_F(Layout, Fonts) {
  // font().family() returns the family asked for, so these checks test the layout's naming;
  // QFontInfo below tests what was actually matched.
  EXPECT_EQ(frm->font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_FALSE(frm->font().bold());
  struct Row {
    const char* name;
    const char* family;  // as the layout names it
    bool bold;
  };
  const Row rows[] = {
      {"lblMAN", "MS Sans Serif", true},  {"lblPRD", "MS Sans Serif", true},  {"cmdSave", "Tahoma", true},
      {"cmdExit", "Tahoma", true},        {"cmdAvt", "MS Sans Serif", false}, {"cmdOff", "MS Sans Serif", false},
      {"pnlB", "Arial Black", true},      {"pnlR", "Arial Black", true},      {"Label6", "MS Sans Serif", false},
      {"seMinB", "MS Sans Serif", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QWidget* w = get(r.name);
    if (!w) continue;
    EXPECT_EQ(w->font().family(), QString::fromUtf8(r.family));
    EXPECT_EQ(w->font().bold(), r.bold);
    // QFontInfo reports the face actually matched, so this also fails when the substitute offers
    // no bold weight.
    EXPECT_EQ(QFontInfo(w->font()).bold(), r.bold);
  }
  if (auto* l = get<Label>("lblMAN")) {
    EXPECT_EQ(l->fontColor(), 0x800000u);
  }
  if (auto* l = get<Label>("lblPRD")) {
    EXPECT_EQ(l->fontColor(), 0x800000u);
  }

  // Whatever face stands in for a missing one: 11 pixels at 96 dpi, and it has Cyrillic.
  QList<QWidget*> all = frm->findChildren<QWidget*>();
  // findChildren leaves out the window itself, so it is added here.
  all << frm.get();
  for (QWidget* w : all) {
    SCOPED_TRACE(w->objectName().toStdString());
    const QFontInfo info(w->font());
    // The pixel size of the resolved font; 11 px at 96 dpi is 8.25 points.
    EXPECT_EQ(info.pixelSize(), 11);
    // The matched family must list Cyrillic among its writing systems, since the captions are
    // written in it.
    EXPECT_TRUE(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Cyrillic))
        << info.family().toStdString();
  }
}

TEST_F(Layout, EveryTextFitsItsControl) {
  for (const Place& p : allPlaces()) {
    QWidget* w = get(p.name);
    if (!w) continue;
    SCOPED_TRACE(p.name);
    // Each control is measured with the metrics of its own font.
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      // An auto-sized label passes only if its width has grown to fit its text.
      EXPECT_LE(fm.horizontalAdvance(l->text()), l->width());
      EXPECT_LE(fm.height(), l->height());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      // A group's title must fit with 16 pixels to spare, and a button's text with 8 across and 4
      // down.
      EXPECT_LE(fm.horizontalAdvance(g->title()) + 16, g->width());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      EXPECT_LE(fm.horizontalAdvance(b->text()) + 8, b->width());
      EXPECT_LE(fm.height() + 4, b->height());
    } else if (auto* e = qobject_cast<SpinEdit*>(w)) {
      // A hidden window lays out its editors only when shown; lay this one out now.
      QResizeEvent resize(e->size(), QSize());
      QApplication::sendEvent(e, &resize);
      // The widest value the range allows, beside the arrow buttons.
      const QString widest = QString::number(qint64(e->maxValue()));
      // tbZat's maximum 65535 gives "65535", which must fit in the editor's text field; tbOs's
      // 10.00 becomes "10" through the integer cast.
      EXPECT_LE(fm.horizontalAdvance(widest), e->lineEdit()->width()) << widest.toStdString();
    }
  }
  auto* rg = get<RadioGroup>("rgTipComp");
  ASSERT_TRUE(rg);
  for (int i = 0; i < rg->items().size(); ++i) {
    QRadioButton* b = rg->button(i);
    ASSERT_TRUE(b);
    // Each radio button must be wide enough for its own size hint and lie wholly inside the
    // group's rectangle.
    EXPECT_LE(b->sizeHint().width(), b->width()) << i;
    EXPECT_TRUE(rg->rect().contains(b->geometry())) << i;
  }
}

// ---------------------------------------------------------------- tips

// The tip each control shows when the mouse rests on it; every other control shows none.
QMap<QString, QString> shownTips() {
  // Maps each object name to its expected tip; a name absent from the map must show none.
  QMap<QString, QString> t;
  auto add = [&t](std::initializer_list<const char*> names, const char* tip) {
    // QMap::insert replaces, so a name added twice would keep the later tip.
    for (const char* n : names) t.insert(QString::fromUtf8(n), QString::fromUtf8(tip));
  };
  add({"tbB", "bB"}, "Яркость синего канала.");
  add({"tbG", "bG"}, "Яркость зеленого канала.");
  add({"tbY"}, "Яркость  канала.");
  add({"bY"}, "Яркость желтого канала.");
  add({"tbR", "bR"}, "Яркость красного канала.");
  add({"tbT"}, "Время перелива цвета в режиме по времени.");
  add({"cmdSave"}, "Сохранить установленные параметры");
  add({"cmdExit"}, "Выход");
  add({"rgZad", "Label1", "Label2"}, "Установка минимальной и максимальной задержек в режиме автомат");
  add({"spMax"}, "Максимальная величина задержки х 255 мс");
  add({"spMin"}, "Минимальная величина задержки х 255 мс");
  add({"gbZad"}, "Величина задержки в лампе");
  add({"lblZad"}, "Внутренняя задержка перетекания цвета.");
  add({"GroupBox2", "cmdAvt", "cmdRuc", "cmdCmu", "cmdTime", "cmdOff"}, "Режимы работы");
  add({"seMinR", "seMinG", "seMinY", "seMinB"}, "Частота мин.");
  add({"seMaxR", "seMaxG", "seMaxY", "seMaxB"}, "Частота макс.");
  add({"pnlB", "pnlG", "pnlY", "pnlR"}, "Сигнал перегрузки каналов");
  add({"tbOs"}, "Основание логарифма");
  add({"tbZatF"}, "Величина задержки включения фона");
  add({"seFB", "seFG", "seFY", "seFR"}, "Установите цвет и яркость фона в паузах");
  add({"tbZat"}, "Величина затухания цвета в контроллере");
  add({"tbSleep"}, "Время задержки опроса");
  add({"tbARU"}, "Коэффициент АРУ");
  add({"tbKind"}, "Коэффициент усиления индикатора");
  const char* bars[] = {"15 Гц",  "25 Гц",   "40 Гц",   "60 Гц",   "100 Гц",  "160 Гц",  "250 Гц",   "400 Гц",
                        "640 Гц", "1030 Гц", "1650 Гц", "2650 Гц", "4220 Гц", "6750 Гц", "10500 Гц", "Более 10500 Гц"};
  // The spectrum bars take the frequency tips in order, BarL1 the first and BarL16 the last.
  for (int n = 1; n <= 16; ++n) t.insert(QStringLiteral("BarL%1").arg(n), QString::fromUtf8(bars[n - 1]));
  return t;
}

// The offscreen platform cannot raise the tip's window and says so; that is no fault of ours.
QtMessageHandler previousHandler = nullptr;
void dropRaiseWarning(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  // Only this exact message is dropped; any other goes to the handler that was installed before.
  if (msg == QLatin1String("This plugin does not support raise()")) return;
  previousHandler(type, ctx, msg);
}

TEST_F(Layout, TipsShownOnEveryControl) {
  // The earlier handler is kept so it can be called for other messages and restored.
  previousHandler = qInstallMessageHandler(dropRaiseWarning);
  // The guard hides any tip still shown and restores the handler on every exit, including an early
  // one from a fatal assertion.
  const auto restore = qScopeGuard([] {
    QToolTip::hideText();
    qInstallMessageHandler(previousHandler);
  });
  const QMap<QString, QString> tips = shownTips();
  // The mode buttons and the delay labels have no tip of their own: the group's shows through.
  for (const char* name : {"cmdAvt", "cmdRuc", "cmdCmu", "cmdTime", "cmdOff", "Label1", "Label2"}) {
    if (QWidget* w = get(name)) {
      EXPECT_TRUE(w->toolTip().isEmpty()) << name;
    }
  }

  for (const Place& p : allPlaces()) {
    QWidget* w = get(p.name);
    if (!w) continue;
    SCOPED_TRACE(p.name);
    // What the application does when the mouse rests on the control's centre.
    const QPoint at = w->rect().center();
    // The event carries the centre in widget and global coordinates, as a real mouse rest would.
    QHelpEvent e(QEvent::ToolTip, at, w->mapToGlobal(at));
    // sendEvent delivers synchronously through the application, and a tip event the control
    // ignores is passed on to its parents, which is how a group's tip shows through.
    QApplication::sendEvent(w, &e);
    const QString expected = tips.value(QString::fromUtf8(p.name));
    if (expected.isEmpty()) {
      // A control that should show no tip must leave the event unaccepted, so neither it nor any
      // parent took it.
      EXPECT_FALSE(e.isAccepted()) << "shows a tip";
    } else {
      EXPECT_TRUE(e.isAccepted()) << "shows no tip";
      // QToolTip::text returns the text of the tip now shown.
      EXPECT_EQ(QToolTip::text(), expected);
    }
  }
}

// ---------------------------------------------------------------- event bindings

struct Binding {
  QString sender, signal, slot;
  // Equality over all three names, used by std::count and std::find below.
  bool operator==(const Binding& o) const { return sender == o.sender && signal == o.signal && slot == o.slot; }
};

// The expected bindings, written in the layout file's signature form with empty parentheses.
std::vector<Binding> expectedBindings() {
  std::vector<Binding> b;
  auto add = [&b](std::initializer_list<const char*> senders, const char* signal, const char* slot) {
    for (const char* s : senders)
      b.push_back({QString::fromLatin1(s), QString::fromLatin1(signal), QString::fromLatin1(slot)});
  };
  add({"tbR", "tbG", "tbY", "tbB", "tbT"}, "posChange()", "tbColorChange()");
  add({"spMax"}, "change()", "spMaxChange()");
  add({"spMin"}, "change()", "spMinChange()");
  add({"seMinR", "seMaxR", "seMinG", "seMaxG", "seMinY", "seMaxY", "seMinB", "seMaxB"}, "change()", "FreqChange()");
  add({"bR", "bY", "bG", "bB"}, "posChange()", "UsChange()");
  add({"tbZat", "tbZatF", "tbSleep", "tbARU", "tbKind", "tbOs", "seFR", "seFG", "seFY", "seFB"}, "change()",
      "ParamChange()");
  add({"rgTipComp"}, "click()", "rgTipCompClick()");
  add({"cmdExit"}, "click()", "cmdExitClick()");
  add({"cmdSave"}, "click()", "cmdSaveClick()");
  add({"cmdAvt"}, "click()", "cmdAvtClick()");
  add({"cmdRuc"}, "click()", "cmdRucClick()");
  add({"cmdCmu"}, "click()", "cmdCmuClick()");
  add({"cmdTime"}, "click()", "cmdTimeClick()");
  add({"cmdOff"}, "click()", "cmdOffClick()");
  return b;
}

struct UiFile {
  std::vector<Binding> connections;
  // Slot names the layout file declares outside any connection element.
  QStringList handlers;
};

// Streams the layout file: each connection element becomes one Binding of sender, signal and slot,
// its receiver must be TfrmMain, and slot elements outside connections go to the handler list.
UiFile readUiFile() {
  UiFile ui;
  QFile f(QStringLiteral(VELMORA_MAIN_UI));
  if (!f.open(QIODevice::ReadOnly)) {
    // An unreadable file is a non-fatal failure, and the empty result then fails every expected
    // count in the caller.
    ADD_FAILURE() << "cannot read " << VELMORA_MAIN_UI;
    return ui;
  }
  QXmlStreamReader x(&f);
  Binding cur;
  bool inConnection = false;
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement()) {
      if (x.isEndElement() && x.name() == QLatin1String("connection")) {
        // The end tag of a connection commits the binding gathered since its start tag.
        ui.connections.push_back(cur);
        inConnection = false;
      }
      continue;
    }
    const QStringView n = x.name();
    if (n == QLatin1String("connection")) {
      // The fields are cleared at each new connection, so a connection that lacks a part yields an
      // empty string rather than the previous connection's value.
      cur = {};
      inConnection = true;
    } else if (inConnection && n == QLatin1String("sender")) {
      // readElementText reads through the child's end tag, so the loop's next token is the
      // following sibling.
      cur.sender = x.readElementText();
    } else if (inConnection && n == QLatin1String("signal")) {
      cur.signal = x.readElementText();
    } else if (inConnection && n == QLatin1String("receiver")) {
      EXPECT_EQ(x.readElementText(), QStringLiteral("TfrmMain"));
    } else if (inConnection && n == QLatin1String("slot")) {
      cur.slot = x.readElementText();
    } else if (!inConnection && n == QLatin1String("slot")) {
      ui.handlers << x.readElementText();
    }
  }
  // A malformed file is reported once here, after the loop has stopped at the error.
  EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
  return ui;
}

TEST_F(Layout, EveryEventIsBoundToItsHandlerByName) {
  const UiFile ui = readUiFile();
  const std::vector<Binding> expected = expectedBindings();

  // The layout binds exactly the table's events, each once.
  for (const Binding& b : expected)
    EXPECT_EQ(std::count(ui.connections.begin(), ui.connections.end(), b), 1)
        << b.sender.toStdString() << " " << b.signal.toStdString() << " -> " << b.slot.toStdString();
  for (const Binding& b : ui.connections)
    EXPECT_NE(std::find(expected.begin(), expected.end(), b), expected.end())
        << "unexpected binding " << b.sender.toStdString() << " -> " << b.slot.toStdString();

  const QMetaObject* mo = frm->metaObject();
  for (const Binding& b : ui.connections) {
    SCOPED_TRACE(b.sender.toStdString() + " -> " + b.slot.toStdString());
    // The slot must also be declared in the file's own slot list.
    EXPECT_TRUE(ui.handlers.contains(b.slot)) << "handler missing from the layout's slots";
    // The slot is looked up in the window's meta-object after its signature is normalised.
    const int slot = mo->indexOfSlot(QMetaObject::normalizedSignature(b.slot.toLatin1().constData()));
    ASSERT_GE(slot, 0) << "TfrmMain has no such handler";
    // The method found must be a slot, not a signal or an invokable with the same signature.
    EXPECT_EQ(mo->method(slot).methodType(), QMetaMethod::Slot);
    QObject* sender = frm->findChild<QObject*>(b.sender);
    ASSERT_TRUE(sender);
    ASSERT_GE(sender->metaObject()->indexOfSignal(b.signal.toLatin1().constData()), 0);
    // Taking the connection down succeeds only if the window really made it.
    const QByteArray signal = "2" + b.signal.toLatin1(), method = "1" + b.slot.toLatin1();
    EXPECT_TRUE(QObject::disconnect(sender, signal.constData(), frm.get(), method.constData()));
    // A second disconnect finds nothing, which confirms that the first one removed the connection.
    EXPECT_FALSE(QObject::disconnect(sender, signal.constData(), frm.get(), method.constData()));
  }
}

}  // namespace
