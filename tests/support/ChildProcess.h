#pragma once
// A step of a test run in a process of its own: one that may hang, end the process, or must not
// run with root's privileges.
#include <functional>
#include <string>

namespace velmora_test {

// Runs fn in a child process; returns its exit code, or 128 and the signal that ended it.
int RunInChild(const std::function<int()>& fn);
// Runs fn in a child process as the user nobody when we are root (root passes every permission
// test); returns its exit code.
int RunUnprivileged(const std::function<int()>& fn);
// Runs fn in a child process that has a tmpfs of its own (mount options as given, e.g. a size)
// over dir, seen by no other process, and dir as its current directory; returns fn's exit code.
// When no such file system can be made here, returns -1 and says why in whyNot: the step that
// failed and the system's message, and "needs root" first when we are not root.
int RunOnOwnFileSystem(const std::string& dir, const std::string& options, const std::function<int()>& fn,
                       std::string& whyNot);

}  // namespace velmora_test
