// Spin editor: clamping, the change event's rule, nesting between two editors, typing,
// decimals in the locale's form, stepping.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>
#include <string>
#include <utility>
#include <vector>

#include "controls/SpinEdit.h"

namespace {

struct Recorder {
  std::vector<double> values;  // the editor's value as each handler saw it
  void attach(SpinEdit& e) {
    QObject::connect(&e, &SpinEdit::change, [this, &e] { values.push_back(e.value()); });
  }
};

// An editor as the layout makes it: range first, then the design value.
void setUp(SpinEdit& e, double min, double max, double value, int decimals = 0, double increment = 1) {
  e.setMinValue(min);
  e.setMaxValue(max);
  e.setDecimals(decimals);
  e.setIncrement(increment);
  e.setValue(value);
}

// The default locale for the guard's life; the one before comes back after.
class LocaleGuard {
 public:
  explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
  ~LocaleGuard() { QLocale::setDefault(previous_); }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

 private:
  const QLocale previous_;
};

TEST(SpinEdit, ProgramValuesAreClampedAndOnlyShownChangesRaiseTheEvent) {
  const LocaleGuard c(QLocale::c());
  SpinEdit e;
  setUp(e, 2, 255, 40);
  Recorder rec;
  rec.attach(e);
  struct Case {
    double set;
    const char* shows;
    std::vector<double> events;
  };
  const Case cases[] = {
      {40, "40", {}},       // the value already shown
      {300, "255", {255}},  // above the maximum shows the maximum
      {255, "255", {}},     //
      {1000, "255", {}},    // cut back to what is already shown: nothing
      {-7, "2", {2}},       // below the minimum shows the minimum
      {41.4, "41", {41}},   // whole-number editor shows no decimals
      {41.2, "41", {}},     //
  };
  for (const Case& k : cases) {
    rec.values.clear();
    e.setValue(k.set);
    EXPECT_EQ(e.text(), QString::fromLatin1(k.shows)) << "set " << k.set;
    EXPECT_EQ(rec.values, k.events) << "set " << k.set;
    EXPECT_EQ(e.value(), e.text().toDouble());
  }
}

// The two delay editors' handlers keep min < max and store a report's fields; the reports
// record (max, min) as stored when each handler sends.
struct DelayPair {
  SpinEdit spMax, spMin;
  int zadMax = 0, zadMin = 0;
  std::vector<std::pair<int, int>> reports;
  std::vector<std::string> handlers;

  DelayPair(int max, int min) {
    setUp(spMax, 2, 255, 40);
    setUp(spMin, 1, 255, 5);
    spMax.setValue(max);
    spMin.setValue(min);
    zadMax = max;
    zadMin = min;
    QObject::connect(&spMax, &SpinEdit::change, [this] { maxChanged(); });
    QObject::connect(&spMin, &SpinEdit::change, [this] { minChanged(); });
  }
  void maxChanged() {
    handlers.push_back("max");
    if (!(spMax.value() > spMin.value())) {
      spMin.setValue(spMax.value() - 1);
      if (spMin.value() <= 1) {
        spMin.setValue(1);
        spMax.setValue(2);
      }
    }
    zadMax = int(spMax.value()) & 0xFF;
    reports.emplace_back(zadMax, zadMin);
  }
  void minChanged() {
    handlers.push_back("min");
    if (!(spMin.value() < spMax.value())) {
      spMax.setValue(spMin.value() + 1);
      if (spMax.value() >= 255) {
        spMax.setValue(255);
        spMin.setValue(spMax.value() - 1);
      }
    }
    zadMin = int(spMin.value()) & 0xFF;
    reports.emplace_back(zadMax, zadMin);
  }
};

TEST(SpinEdit, NestedHandlersBetweenTwoEditorsRunInOrder) {
  const LocaleGuard c(QLocale::c());
  using Reports = std::vector<std::pair<int, int>>;
  struct Case {
    int max, min;
    bool setMax;
    int to;
    int maxAfter, minAfter;
    Reports reports;
  };
  const Case cases[] = {
      {40, 5, true, 41, 41, 5, {{41, 5}}},
      {10, 5, true, 5, 5, 4, {{10, 4}, {5, 4}}},
      {3, 2, true, 2, 2, 1, {{3, 1}, {2, 1}}},
      {40, 39, false, 40, 41, 40, {{41, 39}, {41, 40}}},
      {255, 254, false, 255, 255, 254, {{255, 254}}},
      {100, 25, false, 255, 255, 254, {{100, 254}, {255, 254}, {255, 254}}},
  };
  for (const Case& k : cases) {
    DelayPair d(k.max, k.min);
    (k.setMax ? d.spMax : d.spMin).setValue(k.to);
    const std::string what =
        std::to_string(k.max) + "," + std::to_string(k.min) + (k.setMax ? " max:=" : " min:=") + std::to_string(k.to);
    EXPECT_EQ(d.spMax.value(), k.maxAfter) << what;
    EXPECT_EQ(d.spMin.value(), k.minAfter) << what;
    EXPECT_EQ(d.zadMax, k.maxAfter) << what;
    EXPECT_EQ(d.zadMin, k.minAfter) << what;
    EXPECT_EQ(d.reports, k.reports) << what;
  }
}

TEST(SpinEdit, LoadingBothEditorsFromStoredValues) {
  const LocaleGuard c(QLocale::c());
  using Names = std::vector<std::string>;
  struct Case {
    int zadMax, zadMin, maxAfter, minAfter;
    Names handlers;
  };
  const Case cases[] = {
      {40, 5, 40, 5, {}},
      {39, 5, 39, 5, {"max"}},
      {0, 0, 2, 1, {"max", "min"}},
      {1, 1, 2, 1, {"max", "min"}},
      {10, 20, 21, 20, {"max", "min", "max"}},
      {255, 255, 255, 254, {"max", "min", "min"}},
  };
  for (const Case& k : cases) {
    DelayPair d(40, 5);
    d.spMax.setValue(k.zadMax);
    d.spMin.setValue(k.zadMin);
    const std::string what = std::to_string(k.zadMax) + "," + std::to_string(k.zadMin);
    EXPECT_EQ(d.spMax.value(), k.maxAfter) << what;
    EXPECT_EQ(d.spMin.value(), k.minAfter) << what;
    EXPECT_EQ(d.handlers, k.handlers) << what;
  }
}

TEST(SpinEdit, TypingRaisesAnEventPerKeystrokeAndIsCroppedAtOnce) {
  const LocaleGuard c(QLocale::c());
  struct Case {
    double min, max, value;
    const char* typed;
    const char* shows;
    std::vector<double> events;
  };
  const Case cases[] = {
      {1, 10500, 3000, "123", "123", {1, 12, 123}},
      {2, 255, 40, "300", "255", {3, 30, 255}},  // above the maximum: cut back while typing
      {1, 255, 80, "x", "x", {1}},               // not a number: reads as the minimum
      {1, 255, 1, "x", "x", {}},                 // ... which it already was
      {0, 255, 255, "0", "0", {0}},
  };
  for (const Case& k : cases) {
    SpinEdit e;
    setUp(e, k.min, k.max, k.value);
    Recorder rec;
    rec.attach(e);
    e.lineEdit()->selectAll();
    QTest::keyClicks(e.lineEdit(), QString::fromLatin1(k.typed));
    EXPECT_EQ(e.text(), QString::fromLatin1(k.shows)) << k.typed;
    EXPECT_EQ(rec.values, k.events) << k.typed;
    EXPECT_EQ(e.value(), k.events.empty() ? k.value : k.events.back()) << k.typed;
  }
}

TEST(SpinEdit, DecimalsUseTheLocaleSeparator) {
  struct Case {
    QLocale locale;
    const char* design;
    const char* afterUp;
    const char* typed;
    double typedValue;
  };
  const Case cases[] = {
      {QLocale(QLocale::Russian, QLocale::Russia), "2,00", "2,10", "3,5", 3.5},
      {QLocale::c(), "2.00", "2.10", "3.5", 3.5},
      // The other form is not a number here: it reads as the minimum.
      {QLocale(QLocale::Russian, QLocale::Russia), "2,00", "2,10", "3.5", 1.1},
  };
  for (const Case& k : cases) {
    const LocaleGuard guard(k.locale);
    SpinEdit e;
    setUp(e, 1.1, 10, 2, 2, 0.1);
    EXPECT_EQ(e.text(), QString::fromLatin1(k.design));
    QTest::keyClick(e.lineEdit(), Qt::Key_Up);
    EXPECT_EQ(e.text(), QString::fromLatin1(k.afterUp));
    EXPECT_DOUBLE_EQ(e.value(), 2.1);
    e.lineEdit()->selectAll();
    QTest::keyClicks(e.lineEdit(), QString::fromLatin1(k.typed));
    EXPECT_DOUBLE_EQ(e.value(), k.typedValue) << k.typed;
    e.setValue(9.996);  // rounds to what two decimals show
    EXPECT_DOUBLE_EQ(e.value(), 10);
  }
}

TEST(SpinEdit, ArrowKeysAndButtonsStepWithinTheRange) {
  const LocaleGuard c(QLocale::c());
  SpinEdit e;
  setUp(e, 1, 50, 49);
  Recorder rec;
  rec.attach(e);
  QTest::keyClick(e.lineEdit(), Qt::Key_Up);
  QTest::keyClick(e.lineEdit(), Qt::Key_Up);  // at the maximum: nothing shown changes
  e.upButton()->click();
  e.downButton()->click();
  QTest::keyClick(e.lineEdit(), Qt::Key_Down);
  EXPECT_EQ(rec.values, (std::vector<double>{50, 49, 48}));
  EXPECT_EQ(e.text(), QStringLiteral("48"));
}

// Leaving an editor re-shows its value in place of what was typed, raising change() only
// when the re-shown text stands for another value. A context menu or another application
// taking the focus leaves the text alone.
TEST(SpinEdit, LeavingTheEditorShowsItsValue) {
  const LocaleGuard c(QLocale::c());
  struct Case {
    const char* what;
    double min, max, value;
    int decimals;
    bool selectAll;     // typing replaces the text, or goes on at its end
    const char* typed;  // "\b" is a backspace
    std::vector<double> typingEvents;
    Qt::FocusReason reason;
    const char* shows;
    std::vector<double> leavingEvents;
  };
  const Case cases[] = {
      {"emptied", 1, 255, 5, 0, true, "\b", {1}, Qt::TabFocusReason, "1", {}},
      {"half-typed decimals", 1.1, 10, 1.1, 2, false, ".5", {}, Qt::MouseFocusReason, "1.10", {}},
      {"leading zeros", 0, 255, 255, 0, true, "007", {0, 7}, Qt::TabFocusReason, "7", {}},
      {"more decimals than shown", 1.1, 10, 2, 2, false, "5", {2.005}, Qt::TabFocusReason, "2.00", {2}},
      {"a plain number", 2, 255, 40, 0, true, "41", {4, 41}, Qt::OtherFocusReason, "41", {}},
      {"context menu", 1, 255, 5, 0, true, "\b", {1}, Qt::PopupFocusReason, "", {}},
      {"another application", 1.1, 10, 1.1, 2, false, ".5", {}, Qt::ActiveWindowFocusReason, "1.10.5", {}},
  };
  for (const Case& k : cases) {
    QWidget window;
    SpinEdit e(&window);
    QLineEdit other(&window);
    other.move(0, 40);
    setUp(e, k.min, k.max, k.value, k.decimals, k.decimals ? 0.1 : 1);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << k.what;
    e.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(e.lineEdit()->hasFocus()) << k.what;
    Recorder rec;
    rec.attach(e);
    if (k.selectAll)
      e.lineEdit()->selectAll();
    else
      e.lineEdit()->end(false);
    for (const char* p = k.typed; *p; ++p) {
      if (*p == '\b')
        QTest::keyClick(e.lineEdit(), Qt::Key_Backspace);
      else
        QTest::keyClicks(e.lineEdit(), QString(QLatin1Char(*p)));
    }
    EXPECT_EQ(rec.values, k.typingEvents) << k.what;
    rec.values.clear();
    other.setFocus(k.reason);
    ASSERT_TRUE(other.hasFocus()) << k.what;
    EXPECT_EQ(e.text().toStdString(), k.shows) << k.what;
    EXPECT_EQ(rec.values, k.leavingEvents) << k.what;
  }
}

}  // namespace
