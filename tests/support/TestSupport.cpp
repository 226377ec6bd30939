/*
 * Qt warnings become recorded test failures, and helpers run the event loop for a set time, until
 * a predicate holds, or not at all while another thread works. EnvironmentScope sets a variable
 * and puts back its earlier value or absence on destruction.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velmora_test {
namespace {
QStringList& warnings() {
  static QStringList w;
  return w;
}

constexpr int kPumpPasses = 5;
}  // namespace

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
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

void pump() {
  for (int i = 0; i < kPumpPasses; ++i) QCoreApplication::processEvents();
}

void runFor(int ms) {
  QElapsedTimer t;
  t.start();
  int passes = 0;
  do {
    // The do-while always makes kPumpPasses passes even when ms has already run out; runFor(0)
    // still makes five passes.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (++passes < kPumpPasses || t.elapsed() < ms);
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The predicate is checked before the deadline, so one that already holds returns true even with
  // a timeoutMs of 0.
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::yield();
  }
  return true;
}

bool spinUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    // No events are processed here, so only another thread can make pred hold.
    std::this_thread::yield();
  }
  return true;
}

EnvironmentScope::EnvironmentScope(const char* name, const std::string& value) : name_(name) {
  // previous_ stays empty when the variable was unset, so the destructor unsets it instead of
  // setting an empty value.
  if (const char* was = std::getenv(name)) previous_ = was;
  setenv(name, value.c_str(), 1);
}

EnvironmentScope::~EnvironmentScope() {
  if (previous_)
    setenv(name_.c_str(), previous_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}
}  // namespace velmora_test
