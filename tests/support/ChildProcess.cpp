/*
 * Runs test steps in forked or spawned processes and reports how they ended. RunInChild forks and
 * calls fn in the child. RunProgram spawns a program found on PATH and can collect its standard
 * output through a pipe. RunUnprivileged wraps RunInChild with a drop to the user nobody. All
 * three end in WaitFor, which turns the wait status into one int, so a test compares exit codes
 * and signals the same way.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

extern char** environ;

namespace velmora_test {

namespace {

// The child's exit code or 128 and its signal; NoChild, the test failed, when the wait fails.
int WaitFor(pid_t pid) {
  int status = 0;
  pid_t got;
  do {
    // Retried when a signal interrupts the wait, since that is not the child's end.
    got = waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got != pid) {
    ADD_FAILURE() << "waitpid: " << std::strerror(errno);
    return NoChild;
  }
  // A signal folds into 128 plus its number, e.g. SIGKILL (9) gives 137, as a shell reports it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int RunInChild(const std::function<int()>& fn) {
  // Flushed before the fork so that output still buffered is not written twice, once by each
  // process.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    // Waiting on pid -1 would reap any child at all and call it ours.
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return NoChild;
  }
  if (pid == 0) {
    int code = ChildThrew;
    try {
      code = fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: uncaught exception: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "child: uncaught exception\n");
    }
    std::fflush(stderr);
    // _exit skips atexit handlers and static destructors, which belong to the parent's test run.
    _exit(code);
  }
  return WaitFor(pid);
}

int RunProgram(const std::vector<std::string>& argv, std::string* out) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) {
    // O_CLOEXEC keeps both ends out of the program; only the dup2 copy on standard output survives
    // the exec.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      posix_spawn_file_actions_destroy(&actions);
      return NoChild;
    }
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  }
  std::fflush(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (out) {
    // Our write end is closed so that read sees end of file once the program's copy goes.
    close(pipeFds[1]);
    if (rc == 0) {
      char buf[4096];
      // The output is read to its end before the wait, so a program with more than a pipe's worth
      // to write is not left blocked.
      for (;;) {
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out->append(buf, std::size_t(n));
      }
    }
    close(pipeFds[0]);
  }
  if (rc != 0) {
    // posix_spawnp returns its error number rather than setting errno.
    ADD_FAILURE() << "cannot run " << argv[0] << ": " << std::strerror(rc);
    return NoChild;
  }
  return WaitFor(pid);
}

int RunUnprivileged(const std::function<int()>& fn) {
  return RunInChild([&fn] {
    // Supplementary groups, then group, then user: once the user changes, the others can no longer
    // be changed.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      std::fprintf(stderr, "cannot become nobody: %s\n", std::strerror(errno));
      return 99;
    }
    return fn();
  });
}

}  // namespace velmora_test
