/*
 * Turns the panel's message boxes into test records. Each MessageBoxes object pushes itself on a
 * stack, and the one hook notes every call in the newest live recorder; when the last goes,
 * FailOnMessageBoxes makes any box a failure again. RealMessageBoxes instead clears the hook, and
 * Show closes each modal message box it finds while open() runs, noting what it showed.
 * DialogSizeWarningFilter mutes one Qt warning.
 */
#include "MessageBoxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <algorithm>

namespace velmora_test {
namespace {

QtMessageHandler previousHandler = nullptr;
int filters = 0;

void FilterDialogSizeWarning(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  // Every other message still reaches the handler that was installed before.
  if (msg == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  if (previousHandler) previousHandler(type, ctx, msg);
}

std::vector<MessageBoxes*>& Live() {
  static std::vector<MessageBoxes*> live;
  return live;
}

}  // namespace

// Counted, so that nested filters neither call themselves nor leave the handler behind.
DialogSizeWarningFilter::DialogSizeWarningFilter() {
  if (filters++ == 0) previousHandler = qInstallMessageHandler(&FilterDialogSizeWarning);
}

DialogSizeWarningFilter::~DialogSizeWarningFilter() {
  if (--filters == 0) qInstallMessageHandler(previousHandler);
}

MessageBoxes::MessageBoxes() {
  Live().push_back(this);
  // The hook always writes to the newest recorder, so after an inner one ends the outer gets the
  // boxes again without the hook being reset.
  SetMessageBoxHook([](const MessageBoxCall& c) { Live().back()->note(c); });
}

MessageBoxes::~MessageBoxes() {
  Live().erase(std::find(Live().begin(), Live().end(), this));
  // No recorder left: any box fails the test again.
  if (Live().empty()) FailOnMessageBoxes();
}

void MessageBoxes::clear() {
  shown_.clear();
  errors_.clear();
}

void MessageBoxes::note(const MessageBoxCall& c) {
  // Only the application's error message carries a title of its own.
  if (c.title.isEmpty())
    shown_.push_back({c.owner, c.text, c.icon});
  else
    errors_.push_back({c.text, c.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon});
  // whileShown runs after noting, so it sees the box already recorded.
  if (whileShown) whileShown(c);
}

RealMessageBoxes::RealMessageBoxes() : previous_(SetMessageBoxHook({})) {}

RealMessageBoxes::~RealMessageBoxes() { SetMessageBoxHook(std::move(previous_)); }

std::vector<RealMessageBoxes::Seen> RealMessageBoxes::Show(const std::function<void()>& open) {
  std::vector<Seen> seen;
  // A timer on the event loop: it can fire while open() runs only when that runs an event loop, as
  // a modal box does.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    Seen s{box->icon(),
           box->windowTitle(),
           box->text(),
           label ? label->textFormat() : Qt::AutoText,
           label ? label->font() : box->font(),
           box->parentWidget(),
           {}};
    for (QAbstractButton* b : box->buttons()) s.buttons << box->standardButton(b);
    seen.push_back(s);
    // Closing with Ok lets the box's loop end; a box that opens next is caught by a later tick.
    box->done(QMessageBox::Ok);
  });
  poll.start();
  open();
  // poll stops when it goes out of scope here, so no box opened later is closed.
  return seen;
}

void FailOnMessageBoxes() {
  SetMessageBoxHook(
      [](const MessageBoxCall& c) { ADD_FAILURE() << "unexpected message box: " << c.text.toStdString(); });
}

}  // namespace velmora_test
