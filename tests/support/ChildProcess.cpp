#include "ChildProcess.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora_test {

int RunInChild(const std::function<int()>& fn) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    // Waiting on pid -1 would reap any child at all and call it ours.
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return NoChild;
  }
  if (pid == 0) _exit(fn());
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got != pid) {
    ADD_FAILURE() << "waitpid: " << std::strerror(errno);
    return NoChild;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunUnprivileged(const std::function<int()>& fn) {
  return RunInChild([&fn] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      std::fprintf(stderr, "cannot become nobody: %s\n", std::strerror(errno));
      return 99;
    }
    return fn();
  });
}

}  // namespace velmora_test
