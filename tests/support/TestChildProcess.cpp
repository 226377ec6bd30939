// RunInChild and RunUnprivileged when the system gets in the way (no process to be had, a signal
// in the middle of the wait) or the step does (an exception), and RunProgram with arguments that
// a shell would split.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QScopeGuard>
#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "ChildProcess.h"

using namespace velmora_test;

namespace {

// With no process to be had, the step fails the test and gives a code no child gives, rather
// than taking whatever child the wait happens upon for its own.
TEST(ChildProcess, NoProcessToBeHadFailsTheStep) {
  // The step runs where fork fails: as nobody (root passes the process limit) with a limit of 0.
  const int rc = RunUnprivileged([] {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) return 90;
    testing::TestPartResultArray failures;
    int got;
    {
      const testing::ScopedFakeTestPartResultReporter intercept(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      got = RunInChild([] { return 0; });
    }
    if (got != NoChild) return 91;
    if (failures.size() != 1 || !std::strstr(failures.GetTestPartResult(0).message(), "fork: ")) return 92;
    return 0;
  });
  EXPECT_EQ(rc, 0) << "90: no limit set, 91: a child's code came back, 92: the test was not failed";
}

void Ignore(int) {}

// Signals that arrive while the child runs end the wait early; the step still gets the child's own
// exit code.
TEST(ChildProcess, SignalsDuringTheWait) {
  struct sigaction quiet {};
  quiet.sa_handler = Ignore;  // no SA_RESTART: a wait that a signal interrupts fails with EINTR
  sigemptyset(&quiet.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &quiet, &previous), 0);
  const auto restore = qScopeGuard([&previous] { sigaction(SIGUSR1, &previous, nullptr); });

  std::atomic<bool> done{false};
  const pthread_t waiter = pthread_self();
  std::thread interrupter([&] {
    while (!done) {
      pthread_kill(waiter, SIGUSR1);
      usleep(2000);
    }
  });
  const int rc = RunInChild([] {
    usleep(200000);
    return 7;
  });
  done = true;
  interrupter.join();
  EXPECT_EQ(rc, 7);
}

// An exception out of the step ends the child there, with a code of its own: were it to unwind
// into the test body, the child would go on to run the rest of the suite, as root or in a mount
// namespace meant for one step.
TEST(ChildProcess, AnExceptionEndsTheChildWithItsOwnCode) {
  const std::function<int()> steps[] = {
      []() -> int { throw std::runtime_error("a step that throws"); },
      []() -> int { throw 42; },
  };
  for (const auto& step : steps) EXPECT_EQ(RunInChild(step), ChildThrew);
  EXPECT_EQ(RunUnprivileged([]() -> int { throw std::logic_error("as nobody"); }), ChildThrew);
}

// Each argument reaches the program whole, whatever it holds.
TEST(ChildProcess, ProgramGetsEachArgumentWhole) {
  const std::string odd = "/tmp/my projects,v2/it's a \"path\"; $(false) *";
  std::string out;
  ASSERT_EQ(RunProgram({"printf", "[%s]", odd, "two words", ""}, &out), 0);
  EXPECT_EQ(out, "[" + odd + "][two words][]");
  EXPECT_EQ(RunProgram({"sh", "-c", "exit \"$0\"", "7"}), 7);
}

}  // namespace
