#pragma once
// A step of a test run in a process of its own: one that may hang, end the process, or must not
// run with root's privileges.
#include <functional>

namespace velmora_test {

// What RunInChild returns when no child ran to its end (no process to be had, or the wait for it
// failed): a code no child gives. The test has failed already, with the system's reason.
inline constexpr int NoChild = -1;

// Runs fn in a child process; returns its exit code, or 128 and the signal that ended it.
int RunInChild(const std::function<int()>& fn);
// Runs fn in a child process as the user nobody when we are root (root passes every permission
// test); returns its exit code, 99 when the child cannot become nobody (it says why on standard
// error).
int RunUnprivileged(const std::function<int()>& fn);

}  // namespace velmora_test
