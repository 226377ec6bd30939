#pragma once
// A step of a test run in a process of its own: one that may hang, end the process, or must not
// run with root's privileges.
#include <functional>

namespace velmora_test {

// Runs fn in a child process; returns its exit code, or 128 and the signal that ended it.
int RunInChild(const std::function<int()>& fn);
// Runs fn in a child process as the user nobody when we are root (root passes every permission
// test); returns its exit code.
int RunUnprivileged(const std::function<int()>& fn);

}  // namespace velmora_test
