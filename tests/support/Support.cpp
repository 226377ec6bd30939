/*
 * Qt warnings go to standard error, are kept in a list and fail the running test, and takeWarnings
 * hands that list over and clears it. waitUntil and pump drive the event loop so that queued work
 * runs before a test checks it.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <thread>

#include <cstdio>

namespace velmora_test {
namespace {
QStringList& warnings() {
  static QStringList w;
  return w;
}
}  // namespace

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  // Debug and info messages pass silently; every other type is recorded and fails the test.
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  std::fprintf(stderr, "Qt: %s\n", qPrintable(msg));
  warnings().append(msg);
  ADD_FAILURE() << "Qt warning: " << msg.toStdString();
}

QStringList takeWarnings() {
  QStringList w = warnings();
  warnings().clear();
  return w;
}
bool waitUntil(const std::function<bool()>& pred) {
  // A fixed 20-second limit, so a predicate that never holds returns false instead of hanging.
  QDeadlineTimer deadline(20000);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::yield();
  }
  return true;
}

void pump() {
  // Five passes let calls posted by posted calls run as well, to a depth of five.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
}  // namespace velmora_test
