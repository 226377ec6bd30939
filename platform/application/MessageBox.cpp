#include "application/MessageBox.h"

#include <QMessageBox>

namespace {
std::function<void(const MessageBoxCall&)>& hook() {
  static std::function<void(const MessageBoxCall&)> h;
  return h;
}
}  // namespace

void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon) {
  if (hook()) {
    hook()({owner, text, icon});
    return;
  }
  // No title of our own: the platform then shows the application's name.
  QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, QString(), text,
                  QMessageBox::Ok, owner);
  // QMessageBox guesses rich text from a tag anywhere in the text; ours quote files and devices.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void SetMessageBoxHook(std::function<void(const MessageBoxCall&)> h) { hook() = std::move(h); }
