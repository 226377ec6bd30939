#include "ChildProcess.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace velmora_test {

int RunInChild(const std::function<int()>& fn) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunUnprivileged(const std::function<int()>& fn) {
  return RunInChild([&fn] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return 99;
    return fn();
  });
}

int RunOnOwnFileSystem(const std::string& dir, const std::string& options, const std::function<int()>& fn,
                       std::string& whyNot) {
  // The child says on a pipe which step failed; the pipe stays empty once fn runs.
  int fds[2];
  if (pipe(fds) != 0) {
    whyNot = std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  const int rc = RunInChild([&] {
    close(fds[0]);
    // Each step's name made before it runs, so that nothing comes between its failure and errno.
    const std::string newNamespace = "unshare(CLONE_NEWNS)", makePrivate = "making the mounts under / private",
                      mountIt = "mounting a tmpfs (" + options + ") on " + dir, enter = "entering " + dir;
    auto fail = [&](const std::string& step) {
      const int code = errno;
      std::string why = step + ": " + std::strerror(code);
      if (step == makePrivate && code == EINVAL) why += " (/ is no mount point, as in a chroot)";
      (void)!write(fds[1], why.data(), why.size());
      return 1;
    };
    // The mounts made private first, so that the new one does not show in the parent's namespace.
    if (unshare(CLONE_NEWNS) != 0) return fail(newNamespace);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail(makePrivate);
    if (mount("velmora-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return fail(mountIt);
    if (chdir(dir.c_str()) != 0) return fail(enter);
    close(fds[1]);
    return fn();
  });
  close(fds[1]);
  std::string why;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) why.append(buf, std::size_t(n));
  close(fds[0]);
  if (why.empty()) return rc;
  whyNot = geteuid() == 0 ? why : "needs root; " + why;
  return -1;
}

}  // namespace velmora_test
