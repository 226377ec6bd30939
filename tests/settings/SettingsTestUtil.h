#pragma once
// Shared by the settings-file tests: a fresh current directory per test, the two separators,
// raw file access and a child process without root's privileges.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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

// Runs fn in a child process as the user nobody when we are root (root passes every permission
// test); returns its exit code.
inline int RunUnprivileged(const std::function<int()>& fn) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace settings_test
