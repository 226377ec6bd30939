#pragma once
// A step of a test run in a process of its own: one that may hang, end the process, or must not
// run with root's privileges.
#include <functional>
#include <string>
#include <vector>

namespace velmora_test {

// What RunInChild returns when no child ran to its end (no process to be had, or the wait for it
// failed): a code no child gives. The test has failed already, with the system's reason.
inline constexpr int NoChild = -1;
// The exit code of a child whose fn let an exception out: caught there, so that it never unwinds
// into the test that forked it and runs the rest of the suite in the child.
inline constexpr int ChildThrew = 125;

// Runs fn in a child process; returns its exit code, or 128 and the signal that ended it.
int RunInChild(const std::function<int()>& fn);
// Runs the program argv[0], found on PATH, with exactly these arguments and no shell between, so
// that a path among them is neither split nor read as shell syntax. Its standard output goes to
// out when given, else to ours. Returns as RunInChild does; a program that cannot be started
// fails the test.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);
// Runs fn in a child process as the user nobody when we are root (root passes every permission
// test); returns its exit code, 99 when the child cannot become nobody (it says why on standard
// error).
int RunUnprivileged(const std::function<int()>& fn);

}  // namespace velmora_test
