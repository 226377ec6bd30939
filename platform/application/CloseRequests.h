#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

// The system's requests to end the program: SIGTERM (a logout, a service manager, a task
// manager), SIGINT (Ctrl+C), SIGHUP (the terminal gone) and the session manager's quit (the
// application's Quit event), each turned into one call of the handler on the thread that made
// this object, from whatever event loop runs there, a message box's too.
//
// Made before the program's window, so that a request during its start-up is not lost. A request
// first ends every open message box and lets none open after it (EndMessageBoxes), so that no box
// holds the program; a request that came before the handler was set is kept in requested().
//
// The signal handler only writes the signal's number into a pipe; everything else happens in the
// event loop. Without a pipe the signals keep their default action; a signal ignored from the
// start stays ignored. The handlers stay installed for the rest of the process, also after this
// object is gone: a signal that comes while or after the program closes is then swallowed
// instead of ending the process half-way through its closing, and is no request to a later
// object. The first object hears every signal from the moment its handlers are in place.
class CloseRequests : public QObject {
  Q_OBJECT
 public:
  explicit CloseRequests(QObject* parent = nullptr);
  // Message boxes may open again: the program that was closing is gone.
  ~CloseRequests() override;
  CloseRequests(const CloseRequests&) = delete;
  CloseRequests& operator=(const CloseRequests&) = delete;

  void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  bool requested() const { return requested_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onReadable();
  void request();

  std::function<void()> handler_;
  bool requested_ = false;
  QSocketNotifier* notifier_ = nullptr;
};

// Tests: runs in each CloseRequests' constructor right after the signal handlers are in place,
// before it listens to them. Returns the hook it replaces.
std::function<void()> SetCloseHandlersInstalledHook(std::function<void()> hook);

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
