// The real message boxes behind the seam, opened and closed on the offscreen platform: OK alone,
// the icon and title asked for, the owner as parent, and a text that quotes a file shown as
// written, whatever markup it holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <ios>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Exceptions.h"
#include "MessageBoxes.h"
#include "TextConv.h"
#include "application/Application.h"
#include "application/MessageBox.h"

namespace {

using velmora_test::RealMessageBoxes;

// The panel's boxes have no title of their own (the platform shows the application's name); the
// application's error message is titled with it and stands over the active window, none here.
TEST(MessageBoxes, RealBoxes) {
  RealMessageBoxes real;
  QWidget owner;
  const QString text = QStringLiteral("Не возможна инициализация BASS!\r\n(Код ошибки: 1)");
  struct Case {
    const char* what;
    std::function<void()> open;
    QMessageBox::Icon icon;
    QString title;
    QWidget* parent;
  };
  const Case cases[] = {
      {"panel box, owned, no icon",
       [&] { ShowMessageBox(&owner, text, MessageIcon::None); },
       QMessageBox::NoIcon,
       {},
       &owner},
      {"panel box, no owner, error icon",
       [&] { ShowMessageBox(nullptr, text, MessageIcon::Error); },
       QMessageBox::Critical,
       {},
       nullptr},
      {"application's error message", [&] { Application::ShowException(std::runtime_error(text.toStdString())); },
       QMessageBox::Critical, QApplication::applicationName(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<RealMessageBoxes::Seen> seen = real.Show(c.open);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].icon, c.icon);
    EXPECT_EQ(seen[0].title, c.title);
    EXPECT_EQ(seen[0].text, text);
    EXPECT_EQ(seen[0].parent, c.parent);
    EXPECT_EQ(seen[0].buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
  }
}

TEST(MessageBoxes, ShowTheirTextAsPlainText) {
  RealMessageBoxes real;
  const QString texts[] = {
      QStringLiteral("<b>7</b>"),                                      // a tag alone would turn bold
      QStringLiteral("Строка 12: <font color=red>x</font>\r\nдалее"),  // markup inside a quoted line
      QStringLiteral("Файл повреждён\r\n(строка 3)"),                  // no markup: two lines as before
  };
  for (const QString& text : texts) {
    const auto box = real.Show([&] { ShowMessageBox(nullptr, text, MessageIcon::Error); });
    const auto error = real.Show([&] { Application::ShowException(std::runtime_error(text.toStdString())); });
    for (const auto& [what, seen] : {std::pair{"ShowMessageBox", box}, std::pair{"ShowException", error}}) {
      ASSERT_EQ(seen.size(), 1u) << what;
      EXPECT_EQ(seen[0].format, Qt::PlainText) << what << ": " << text.toStdString();
      EXPECT_EQ(seen[0].text, text) << what;
    }
  }
}

// A bad line of the settings file is quoted in the box with every character drawn from the box's
// own font: a NUL byte in it shows as a stand-in the installed fonts have, not as the empty
// square of a missing glyph.
TEST(MessageBoxes, QuotedBadLineIsDrawnWhole) {
  RealMessageBoxes real;
  std::string message;
  try {
    StrToInt(std::string{'1', '\0', '2'});
  } catch (const EConvertError& e) {
    message = e.what();
  }
  ASSERT_FALSE(message.empty());
  const auto seen = real.Show([&] { Application::ShowException(EConvertError(message)); });
  ASSERT_EQ(seen.size(), 1u);
  const QString text = seen[0].text;
  const QFontMetrics metrics(seen[0].font);
  for (const char32_t c : text.toUcs4())
    EXPECT_TRUE(metrics.inFontUcs4(c)) << "U+" << std::hex << std::uint32_t(c) << " of '" << text.toStdString()
                                       << "' is not in " << seen[0].font.family().toStdString();
  // One character in the NUL's place, neither nothing nor a blank.
  ASSERT_EQ(text.toUcs4().size(), QStringLiteral("'12' is not a valid integer value").size() + 1);
  EXPECT_FALSE(text.toUcs4()[2] == U' ');
}

// The program is closing: open boxes end at once, however deep, and none opens after.
TEST(MessageBoxes, EndedWhenTheProgramCloses) {
  RealMessageBoxes real;
  int returned = 0, leftOpen = 0;
  // Against a hang: a box that did not end is closed here, and counted.
  QTimer guard;
  guard.setInterval(5000);
  QObject::connect(&guard, &QTimer::timeout, [&leftOpen] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++leftOpen;
      box->done(QMessageBox::Ok);
    }
  });
  guard.start();
  QTimer::singleShot(0, [&returned] {
    QTimer::singleShot(0, [] { EndMessageBoxes(); });
    ShowMessageBox(nullptr, QStringLiteral("inner"), MessageIcon::None);
    ++returned;
  });
  ShowMessageBox(nullptr, QStringLiteral("outer"), MessageIcon::None);
  ++returned;
  EXPECT_EQ(returned, 2);
  EXPECT_EQ(leftOpen, 0);

  const auto after = real.Show([] { ShowMessageBox(nullptr, QStringLiteral("after"), MessageIcon::Error); });
  EXPECT_TRUE(after.empty());
  AllowMessageBoxes();
  const auto again = real.Show([] { ShowMessageBox(nullptr, QStringLiteral("again"), MessageIcon::Error); });
  EXPECT_EQ(again.size(), 1u);
}

}  // namespace
