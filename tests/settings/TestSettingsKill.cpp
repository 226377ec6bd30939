// A save killed at any moment leaves "set.dat" whole: the file before the save or the one after.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>

#include "Files.h"
#include "Locale.h"
#include "SettingsFileIO.h"
#include "SettingsFiles.h"
#include "SettingsWriterValues.h"

extern char** environ;

using namespace velmora_test;

namespace {

// Starts the writer in the current directory; returns once it is saving.
pid_t StartWriter(const std::string& dir, bool comma) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string mode = comma ? "comma" : "point";
  char* argv[] = {const_cast<char*>(SETTINGS_WRITER), const_cast<char*>(dir.c_str()), mode.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, SETTINGS_WRITER, &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char buf[8] = {};
  pollfd p{out[0], POLLIN, 0};
  if (pid > 0 && (poll(&p, 1, 10000) != 1 || read(out[0], buf, sizeof buf) <= 0)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  close(out[0]);
  return pid;
}

using SettingsKill = SettingsFolderTest;

TEST_F(SettingsKill, FileIsAlwaysThePreviousOrTheNewOneWhole) {
  std::mt19937 rng(7);
  int rounds = 0, sawFirst = 0, sawSecond = 0;
  for (bool comma : {true, false}) {
    UseSeparator(comma);
    const std::string first = SettingsFileText(WriterSettings(0));
    const std::string second = SettingsFileText(WriterSettings(1));
    WriteSettingsFile(WriterSettings(0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    for (int i = 0; i < 120 && std::chrono::steady_clock::now() < deadline; ++i, ++rounds) {
      const pid_t pid = StartWriter(Path(), comma);
      ASSERT_GT(pid, 0) << "writer did not start: " << SETTINGS_WRITER;
      // Saves take about a millisecond each; kill somewhere within the next few.
      usleep(std::uniform_int_distribution<int>(0, 4000)(rng));
      ASSERT_EQ(kill(pid, SIGKILL), 0);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
      const std::string now = ReadFile(SettingsFileName);
      ASSERT_TRUE(now == first || now == second) << "round " << rounds << ", set.dat:\n" << now;
      (now == first ? sawFirst : sawSecond)++;
      TSettings back{};
      ASSERT_NO_THROW(ReadSettingsFile(back));
    }
  }
  // A killed save leaves its unfinished copy beside the file, never in its place.
  const int interrupted = Leftovers().size();
  std::printf("%d kills: %d left the first settings, %d the second, %d interrupted a save\n", rounds, sawFirst,
              sawSecond, interrupted);
  EXPECT_GT(sawFirst, 0);
  EXPECT_GT(sawSecond, 0);
  EXPECT_GT(interrupted, 0) << "no kill landed inside a save";
}

}  // namespace
