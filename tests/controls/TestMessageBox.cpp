// The real message boxes, opened and closed on the offscreen platform: a text that quotes a file
// shows as written, whatever markup it holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <vector>

#include "FakeSoundLayer.h"
#include "application/Application.h"
#include "application/MessageBox.h"

namespace {

struct Shown {
  Qt::TextFormat format;
  QString text;
};

// Runs `open`, which must show one modal box, closes the box from a timer and says how its text
// was laid out.
std::vector<Shown> ShowAndClose(const std::function<void()>& open) {
  std::vector<Shown> seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      if (label) seen.push_back({label->textFormat(), label->text()});
      box->done(QMessageBox::Ok);
    }
  });
  poll.start();
  open();
  return seen;
}

TEST(MessageBoxes, ShowTheirTextAsPlainText) {
  static QtMessageHandler previous = nullptr;
  previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext& ctx, const QString& msg) {
    // The offscreen platform cannot size a dialog; that is about the platform, not the box.
    if (msg == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    previous(t, ctx, msg);
  });
  SetMessageBoxHook({});
  const QString texts[] = {
      QStringLiteral("<b>7</b>"),                                      // a tag alone would turn bold
      QStringLiteral("Строка 12: <font color=red>x</font>\r\nдалее"),  // markup inside a quoted line
      QStringLiteral("Файл повреждён\r\n(строка 3)"),                  // no markup: two lines as before
  };
  for (const QString& text : texts) {
    const std::vector<Shown> box = ShowAndClose([&] { ShowMessageBox(nullptr, text, MessageIcon::Error); });
    const std::vector<Shown> error =
        ShowAndClose([&] { Application::ShowException(std::runtime_error(text.toStdString())); });
    for (const auto& [what, seen] : {std::pair{"ShowMessageBox", box}, std::pair{"ShowException", error}}) {
      ASSERT_EQ(seen.size(), 1u) << what;
      EXPECT_EQ(seen[0].format, Qt::PlainText) << what << ": " << text.toStdString();
      EXPECT_EQ(seen[0].text, text) << what;
    }
  }
  qInstallMessageHandler(previous);
  velmora_test::InstallSoundDefaults();
}

}  // namespace
