#pragma once
// Message boxes in the tests: noted at the seam, never left open. Two kinds reach the user: the
// panel's own boxes (the sound layer that cannot start), with no title of their own, and the
// application's error message for an exception a handler lets through, titled with the
// application's name.
#include <QFont>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "application/MessageBox.h"

class QAbstractButton;
class QWidget;

namespace velmora_test {

// One of the panel's boxes.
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

// Notes every box while it lives, in place of showing it. The newest recorder alive takes the
// boxes; after the last one a box fails the test again.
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

  // Runs inside each box, after it is noted, as the box's own event loop would run what is
  // queued meanwhile.
  std::function<void(const MessageBoxCall&)> whileShown;

 private:
  void note(const MessageBoxCall& c);

  std::vector<ShownBox> shown_;
  std::vector<ErrorBox> errors_;
};

// The real boxes behind the seam while it lives: each one that opens is noted as it stands on
// the screen and closed with OK. The seam's hook before it comes back at its end.
class RealMessageBoxes {
 public:
  struct Seen {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    Qt::TextFormat format;  // as its label lays the text out
    QFont font;             // its label's
    QWidget* parent;
    QList<QMessageBox::StandardButton> buttons;
  };

  RealMessageBoxes();
  ~RealMessageBoxes();
  RealMessageBoxes(const RealMessageBoxes&) = delete;
  RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

  // Runs `open`, and returns what each box that opened meanwhile showed.
  std::vector<Seen> Show(const std::function<void()>& open);

 private:
  DialogSizeWarningFilter filter_;
  std::function<void(const MessageBoxCall&)> previous_;
};

// A box of the panel fails the test: how every test binary starts.
void FailOnMessageBoxes();

}  // namespace velmora_test
