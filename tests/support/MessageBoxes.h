#pragma once
// Message boxes in the tests: noted, never left open. Two kinds reach the user: the panel's own
// boxes (ShowMessageBox: the sound layer that cannot start) and the application's error message
// for an exception a handler lets through (Application::ShowException, a modal QMessageBox).
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "application/MessageBox.h"

namespace velmora_test {

// A box shown through ShowMessageBox.
struct ShownBox {
  QWidget* owner;
  QString text;
  MessageIcon icon;
};

// The application's error message.
struct ErrorBox {
  QString text;
  QMessageBox::Icon icon;
};

// The offscreen platform cannot size a dialog and warns so whenever one opens; that warning is
// about the platform, not the box, and is let through for the object's life.
class DialogSizeWarningFilter {
 public:
  DialogSizeWarningFilter();
  ~DialogSizeWarningFilter();
  DialogSizeWarningFilter(const DialogSizeWarningFilter&) = delete;
  DialogSizeWarningFilter& operator=(const DialogSizeWarningFilter&) = delete;
};

// Notes every box while it lives, in place of showing it: the panel's boxes at the seam, the
// application's error messages closed as soon as they open. The newest recorder alive takes the
// boxes; after the last one a box of the panel fails the test again.
class MessageBoxes {
 public:
  MessageBoxes();
  ~MessageBoxes();
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  const std::vector<ShownBox>& shown() const { return shown_; }
  const std::vector<ErrorBox>& errors() const { return errors_; }
  // Forgets the boxes seen: a test that expected them says so this way.
  void clear();

  // Runs inside each of the panel's boxes, after it is noted, as the box's own event loop would
  // run what is queued meanwhile.
  std::function<void(const MessageBoxCall&)> whileShown;

 private:
  void note(const MessageBoxCall& c);

  DialogSizeWarningFilter filter_;
  QTimer poll_;
  std::vector<ShownBox> shown_;
  std::vector<ErrorBox> errors_;
};

// A box of the panel fails the test: how every test binary starts.
void FailOnMessageBoxes();

}  // namespace velmora_test
