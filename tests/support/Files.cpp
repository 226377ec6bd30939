/*
 * Helpers for the tests' own files and folders. TempCurrentDir and EmptyCurrentDir share
 * OpenUpFoldersIn, which gives back owner permissions below a folder so that a test that locked
 * folders can still have them removed. ReadFile, WriteFile, Exists and Listing look at names in
 * place, and Listing and Exists do not follow links; Listing gives a sorted text snapshot.
 * MakeSocket and LinkToCharDevice put special files where a regular one is expected.
 * RunOnOwnFileSystem gives a forked child a private tmpfs, sending the failing step's name back
 * through a pipe.
 */
#include "Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "ChildProcess.h"

namespace velmora_test {
namespace {
namespace fs = std::filesystem;

// Gives the owner every permission on the folders under dir, so that they can be emptied. Links
// are left alone: one may lead to a system file.
void OpenUpFoldersIn(const fs::path& dir) {
  std::error_code ec;
  // Errors go to ec and end the walk quietly; a folder that cannot be read is skipped.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    if (e.is_symlink(ec) || !e.is_directory(ec)) continue;
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The grant comes before the recursion, since a folder has to be readable and searchable
    // before its entries can be listed.
    OpenUpFoldersIn(e.path());
  }
}
}  // namespace

TempCurrentDir::TempCurrentDir() {
  // previous_ stays empty on failure, so the destructor changes no directory.
  if (!dir_.isValid()) return;
  previous_ = QDir::currentPath();
  entered_ = QDir::setCurrent(dir_.path());
}

TempCurrentDir::~TempCurrentDir() {
  // The old directory is made current first, so the folder is not in use while it is removed.
  if (!previous_.isEmpty()) QDir::setCurrent(previous_);
  if (!dir_.isValid()) return;
  std::error_code ec;
  // Only permissions are restored here; dir_, a member, deletes the folder after this body ends.
  fs::permissions(dir_.path().toStdString(), fs::perms::owner_all, fs::perm_options::add, ec);
  OpenUpFoldersIn(dir_.path().toStdString());
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened inserts nothing, so the result is empty.
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // Checked after close so that a failure to flush the last bytes counts too.
  EXPECT_TRUE(out) << "could not write " << name;
}

bool Exists(const std::string& name) {
  struct stat st;
  // lstat rather than stat, so a dangling link still counts.
  return lstat(name.c_str(), &st) == 0;
}

std::string Listing(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> entries;  // name, kind
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "/" + name;
      struct stat st;
      // An entry removed between readdir and lstat is skipped.
      if (lstat(path.c_str(), &st) != 0) continue;
      std::string kind = S_ISREG(st.st_mode)    ? "file"
                         : S_ISDIR(st.st_mode)  ? "dir"
                         : S_ISLNK(st.st_mode)  ? "link"
                         : S_ISFIFO(st.st_mode) ? "fifo"
                         : S_ISSOCK(st.st_mode) ? "socket"
                         : S_ISCHR(st.st_mode)  ? "chr"
                                                : "other";
      if (S_ISLNK(st.st_mode)) {
        char to[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), to, sizeof to);
        // readlink does not terminate the target, so its length n is used; a result reads e.g.
        // "a:file cfg:link>a ".
        if (n > 0) kind += ">" + std::string(to, std::size_t(n));
      }
      entries.emplace_back(name, kind);
    }
    closedir(d);
  }
  // Sorted by name so the text does not depend on directory order; a folder that cannot be opened
  // gives "".
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const auto& [name, kind] : entries) out += name + ":" + kind + " ";
  return out;
}

void EmptyCurrentDir() {
  std::error_code ec;
  // Permissions come first, so that remove_all can enter and empty every folder; errors are
  // ignored.
  OpenUpFoldersIn(".");
  for (const fs::directory_entry& e : fs::directory_iterator(".", ec)) fs::remove_all(e.path(), ec);
}

bool MakeSocket(const char* name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name);
  // bind makes the socket file, and closing the descriptor leaves that file with no one behind it;
  // a name longer than sun_path is cut short by snprintf.
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

bool LinkToCharDevice(const char* name, const char* device, unsigned minor) {
  const std::string node = std::string("dev-") + device;
  if (geteuid() == 0) {
    // A folder on a file system mounted without devices refuses to open the node.
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return false;
    const int fd = open(node.c_str(), O_RDONLY);
    // The node is removed again when it cannot be opened, so no unusable entry is left behind.
    if (fd < 0) return unlink(node.c_str()), false;
    close(fd);
    return symlink(node.c_str(), name) == 0;
  }
  // Not root: mknod of a device needs root, so the link goes to the system's own node.
  return symlink((std::string("/dev/") + device).c_str(), name) == 0;
}

std::optional<int> RunOnOwnFileSystem(const std::string& dir, const std::string& options,
                                      const std::function<int()>& fn, std::string& whyNot) {
  // The child says on a pipe which step failed; the pipe stays empty once fn runs.
  int fds[2];
  // The pipe is made before the fork so that the child inherits its write end.
  if (pipe(fds) != 0) {
    whyNot = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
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
  // Our write end is closed so that the read below ends once the child has exited.
  close(fds[1]);
  std::string why;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) why.append(buf, std::size_t(n));
  close(fds[0]);
  // An empty pipe means fn ran, or no child ran at all, in which case rc is NoChild.
  if (why.empty()) return rc;
  // A reason means a setup step failed; the child's exit code 1 is dropped.
  whyNot = geteuid() == 0 ? why : "needs root; " + why;
  return std::nullopt;
}

}  // namespace velmora_test
