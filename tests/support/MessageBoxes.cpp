#include "MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

namespace velmora_test {
namespace {

QtMessageHandler previousHandler = nullptr;
int filters = 0;

void FilterDialogSizeWarning(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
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
  SetMessageBoxHook([](const MessageBoxCall& c) { Live().back()->note(c); });
  poll_.setInterval(2);
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    if (Live().back() != this) return;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      errors_.push_back({box->text(), box->icon()});
      box->done(QMessageBox::Ok);
    }
  });
  poll_.start();
}

MessageBoxes::~MessageBoxes() {
  Live().erase(std::find(Live().begin(), Live().end(), this));
  if (Live().empty()) FailOnMessageBoxes();
}

void MessageBoxes::clear() {
  shown_.clear();
  errors_.clear();
}

void MessageBoxes::note(const MessageBoxCall& c) {
  shown_.push_back({c.owner, c.text, c.icon});
  if (whileShown) whileShown(c);
}

void FailOnMessageBoxes() {
  SetMessageBoxHook(
      [](const MessageBoxCall& c) { ADD_FAILURE() << "unexpected message box: " << c.text.toStdString(); });
}

}  // namespace velmora_test
