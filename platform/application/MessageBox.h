#pragma once
#include <QString>
#include <functional>

class QWidget;

// The system's message box: modal, an OK button, one of two icons, the text as plain text (it may
// quote a file). An empty title leaves the system's default, the application's name. Returns when
// the user closes it; meanwhile the box's own event loop runs, so queued events (a device pass,
// input reports, a close request) are handled inside it.
enum class MessageIcon { None, Error };
void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon, const QString& title = QString());

// The program is closing: every open box ends as if OK had been clicked, and none opens from now
// on, until AllowMessageBoxes. A box would hold the closing program in its loop, or show after
// its window has gone.
void EndMessageBoxes();
void AllowMessageBoxes();

// Tests: what would have been shown, in place of the box. An empty hook brings the box back.
// Returns the hook it replaces.
struct MessageBoxCall {
  QWidget* owner;
  QString title;
  QString text;
  MessageIcon icon;
};
std::function<void(const MessageBoxCall&)> SetMessageBoxHook(std::function<void(const MessageBoxCall&)> hook);
