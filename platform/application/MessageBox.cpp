/*
 * Shows modal message boxes and lets a closing program end them. Each box is pushed onto a list of
 * guarded pointers while its loop runs. EndMessageBoxes finishes every box still alive and sets a
 * flag that stops new boxes until AllowMessageBoxes clears it. A test hook, when set, takes the
 * call in place of a box.
 */
#include "application/MessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <utility>
#include <vector>

namespace {
std::function<void(const MessageBoxCall&)>& hook() {
  static std::function<void(const MessageBoxCall&)> h;
  return h;
}

bool ended = false;

// The boxes open now, innermost last.
std::vector<QPointer<QMessageBox>>& openBoxes() {
  static std::vector<QPointer<QMessageBox>> boxes;
  return boxes;
}
}  // namespace

void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon, const QString& title) {
  if (ended) return;
  if (hook()) {
    hook()({owner, title, text, icon});
    return;
  }
  QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title, text,
                  QMessageBox::Ok, owner);
  // QMessageBox guesses rich text from a tag anywhere in the text; ours quote files and devices.
  box.setTextFormat(Qt::PlainText);
  // exec() runs a nested loop, so a box opened inside it is pushed later and popped earlier. The
  // guard's pop_back therefore removes this box's own entry, also when exec() leaves by an
  // exception.
  openBoxes().emplace_back(&box);
  const auto forget = qScopeGuard([] { openBoxes().pop_back(); });
  box.exec();
}

void EndMessageBoxes() {
  ended = true;
  // done() only ends each box's loop; the entries are popped later, as each exec() returns.
  for (const QPointer<QMessageBox>& box : openBoxes())
    if (box) box->done(QMessageBox::Ok);
}

void AllowMessageBoxes() { ended = false; }

std::function<void(const MessageBoxCall&)> SetMessageBoxHook(std::function<void(const MessageBoxCall&)> h) {
  return std::exchange(hook(), std::move(h));
}
