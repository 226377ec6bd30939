#pragma once
// What every test binary shares: Qt warnings as failures, the event loop run for a test, and the
// process's environment changed for a test alone.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <string>

namespace velmora_test {
// Records every Qt warning; a test fails when one arrives unless it was expected.
void messageHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
// Warnings seen since the last call (and forgets them).
QStringList takeWarnings();

// Lets every posted call run, including the ones those calls post.
void pump();
// Runs the event loop for ms (timers fire, reading threads hand their reports over), and at least
// as many passes as pump() makes, however slowly a sanitizer build runs.
void runFor(int ms);
// Runs the event loop until pred holds or timeoutMs pass; false on time-out, so a hang shows as
// a failure rather than a stuck test.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 20000);
// As waitUntil, but with the event loop standing still: for what another thread brings about
// while the UI thread is busy (a reading thread stuck handing a report over).
bool spinUntil(const std::function<bool()>& pred, int timeoutMs = 20000);

// An environment variable set for the object's life; its value from before (or its absence) comes
// back after, even when an assertion leaves the test early.
class EnvironmentScope {
 public:
  EnvironmentScope(const char* name, const std::string& value);
  ~EnvironmentScope();
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};
}  // namespace velmora_test
