#pragma once
#include <QString>
#include <functional>

class QWidget;

// The system's message box: modal, an OK button, the system's default title (the application's
// name), one of two icons, the text as plain text (it may quote a file). Returns when the user
// closes it; meanwhile the box's own event loop runs, so queued events (a device pass, input
// reports) are handled inside it.
enum class MessageIcon { None, Error };
void ShowMessageBox(QWidget* owner, const QString& text, MessageIcon icon);

// Tests: what would have been shown, in place of the box. An empty hook brings the box back.
struct MessageBoxCall {
  QWidget* owner;
  QString text;
  MessageIcon icon;
};
void SetMessageBoxHook(std::function<void(const MessageBoxCall&)> hook);
