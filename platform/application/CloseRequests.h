#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

// The system's requests to end the program: SIGTERM (a logout, a service manager, a task
// manager), SIGINT (Ctrl+C) and SIGHUP (the terminal gone), each turned into one call of
// `request` on the thread that made this object, from its event loop.
//
// The handler only writes the signal's number into a pipe; everything else happens in the
// event loop. Without a pipe the signals keep their default action; a signal ignored from the
// start stays ignored. The handlers stay installed for the rest of the process, also after this
// object is gone: a signal that comes while or after the program closes is then swallowed
// instead of ending the process half-way through its closing.
class CloseRequests : public QObject {
  Q_OBJECT
 public:
  explicit CloseRequests(std::function<void()> request, QObject* parent = nullptr);
  ~CloseRequests() override;

 private:
  void onReadable();

  std::function<void()> request_;
  QSocketNotifier* notifier_ = nullptr;
};

// Runs `closing` once if the process ends through exit() while this object lives, and
// only when exit() is called on the thread that made it; from any other thread the closing
// would race that thread, which is still running. Qt's X11 platform calls exit(1) on the UI
// thread when the display connection breaks; returning from main ends this object first.
// One at a time.
class AtProcessEnd {
 public:
  explicit AtProcessEnd(std::function<void()> closing);
  ~AtProcessEnd();
  AtProcessEnd(const AtProcessEnd&) = delete;
  AtProcessEnd& operator=(const AtProcessEnd&) = delete;
};
