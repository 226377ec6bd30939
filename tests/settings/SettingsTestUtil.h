#pragma once
// Shared by the settings-file tests: a fresh current directory per test, the two separators,
// raw file access, special files, and a child process without root's privileges.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CommonTypes.h"
#include "SettingsFileIO.h"

namespace settings_test {

inline QLocale CommaLocale() { return QLocale(QLocale::Russian, QLocale::Russia); }

inline void UseSeparator(bool comma) { QLocale::setDefault(comma ? CommaLocale() : QLocale::c()); }

// Each test runs in an empty directory of its own, with '.' as the separator to begin with.
class SettingsDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    old_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    UseSeparator(false);
  }
  void TearDown() override {
    if (SettingsFileIsOpen()) CloseSettingsFile();
    chmod(dir_.path().toLocal8Bit().constData(), 0700);
    QDir::setCurrent(old_);
    QLocale::setDefault(QLocale::c());
  }
  std::string Path() const { return dir_.path().toStdString(); }
  QTemporaryDir dir_;
  QString old_;
};

inline bool Exists(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0;
}

inline std::string ReadBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Files in the current directory other than set.dat: a save must leave no temporary behind.
inline QStringList Leftovers() {
  QStringList l = QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  l.removeAll(QStringLiteral("set.dat"));
  return l;
}

// Runs fn in a child process; returns its exit code, or 128 and the signal that ended it.
inline int RunInChild(const std::function<int()>& fn) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs fn in a child process as the user nobody when we are root (root passes every permission
// test); returns its exit code.
inline int RunUnprivileged(const std::function<int()>& fn) {
  return RunInChild([&fn] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return 99;
    return fn();
  });
}

// Every entry of a folder with its kind and, for a link, where it points: "name:kind[>target]",
// sorted. Shows a file put in a special file's place, a link replaced, and a temporary left over.
inline std::string Listing(const std::string& dir = ".") {
  std::vector<std::pair<std::string, std::string>> entries;  // name, kind
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "/" + name;
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      std::string kind = S_ISREG(st.st_mode) ? "file" : S_ISDIR(st.st_mode) ? "dir" : S_ISLNK(st.st_mode) ? "link"
                       : S_ISFIFO(st.st_mode) ? "fifo" : S_ISSOCK(st.st_mode) ? "socket" : S_ISCHR(st.st_mode) ? "chr"
                       : "other";
      if (S_ISLNK(st.st_mode)) {
        char to[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), to, sizeof to);
        if (n > 0) kind += ">" + std::string(to, std::size_t(n));
      }
      entries.emplace_back(name, kind);
    }
    closedir(d);
  }
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const auto& [name, kind] : entries) out += name + ":" + kind + " ";
  return out;
}

// Removes everything in the current folder, for the next case of a table.
inline void EmptyCurrentDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(".", ec)) {
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    fs::remove_all(e.path(), ec);
  }
}

// A UNIX socket bound at name, with nobody listening.
inline bool MakeSocket(const char* name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// A link at name to a character device like the system's /dev/<device> (memory device minor):
// root links to a node of its own, so that no fault of a save can replace the system's.
inline bool LinkToCharDevice(const char* name, const char* device, unsigned minor) {
  const std::string node = std::string("dev-") + device;
  if (geteuid() == 0) {
    // A folder on a file system mounted without devices refuses to open the node.
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return false;
    const int fd = open(node.c_str(), O_RDONLY);
    if (fd < 0) return unlink(node.c_str()), false;
    close(fd);
    return symlink(node.c_str(), name) == 0;
  }
  return symlink((std::string("/dev/") + device).c_str(), name) == 0;
}

}  // namespace settings_test
