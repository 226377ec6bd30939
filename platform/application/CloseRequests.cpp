#include "application/CloseRequests.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "application/MessageBox.h"

namespace {

int pipeFds[2] = {-1, -1};

extern "C" void onCloseSignal(int sig) {
  const int saved = errno;
  const char c = char(sig);
  // A full pipe already holds a request; losing this byte loses nothing.
  [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &c, 1);
  errno = saved;
}

// Once per process: the pipe and the handlers outlive every CloseRequests. `now` tells whether
// this call put them in place.
bool installHandlers(bool& now) {
  static std::once_flag once;
  static bool ok = false;
  now = false;
  std::call_once(once, [&now] {
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction sa = {};
    sa.sa_handler = onCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      // A signal ignored from the start stays ignored: started under nohup, a closed terminal
      // is no request to close.
      struct sigaction old = {};
      if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      ::sigaction(sig, &sa, nullptr);
    }
    ok = true;
    now = true;
  });
  return ok;
}

std::function<void()>& installedHook() {
  static std::function<void()> h;
  return h;
}

void drain() {
  char buf[64];
  while (::read(pipeFds[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

std::function<void()> SetCloseHandlersInstalledHook(std::function<void()> hook) {
  return std::exchange(installedHook(), std::move(hook));
}

CloseRequests::CloseRequests(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
  bool installedNow = false;
  if (!installHandlers(installedNow)) return;
  if (installedHook()) installedHook()();
  // A signal that came while no one listened was swallowed then; it is no request to this one.
  // The pipe of handlers just put in holds nothing from before them: emptying it would throw away
  // a request that came since.
  if (!installedNow) drain();
  notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &CloseRequests::onReadable);
}

CloseRequests::~CloseRequests() { AllowMessageBoxes(); }

bool CloseRequests::eventFilter(QObject* watched, QEvent* event) {
  // The session manager's quit. Qt acts on a Quit only inside the application's own loop; this
  // one may come before it runs, or inside a box.
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) request();
  return false;
}

void CloseRequests::onReadable() {
  // Several signals before the loop came round make one request.
  drain();
  request();
}

void CloseRequests::request() {
  requested_ = true;
  EndMessageBoxes();
  if (handler_) handler_();
}

namespace {

std::mutex atEndMutex;
std::function<void()>* atEndClosing = nullptr;
pthread_t atEndThread;

extern "C" void runAtProcessEnd() {
  std::function<void()> closing;
  {
    std::lock_guard lk(atEndMutex);
    if (!atEndClosing || !pthread_equal(pthread_self(), atEndThread)) return;
    closing = std::move(*atEndClosing);
    delete atEndClosing;
    atEndClosing = nullptr;
  }
  if (closing) closing();
}

}  // namespace

AtProcessEnd::AtProcessEnd(std::function<void()> closing) {
  // Registered anew each time, so that it runs before the exit-time destruction of whatever
  // static objects were made up to now (exit-time handlers run in reverse order).
  std::atexit(runAtProcessEnd);
  std::lock_guard lk(atEndMutex);
  delete atEndClosing;
  atEndClosing = new std::function<void()>(std::move(closing));
  atEndThread = pthread_self();
}

AtProcessEnd::~AtProcessEnd() {
  std::lock_guard lk(atEndMutex);
  delete atEndClosing;
  atEndClosing = nullptr;
}
