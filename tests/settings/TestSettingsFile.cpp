// "set.dat": reading, saving, the file of defaults, and failures that must lose nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Exceptions.h"
#include "Files.h"
#include "Locale.h"
#include "SettingsFileIO.h"
#include "SettingsFiles.h"

using namespace velmora_test;

namespace {

// Values that no file in these tests holds, so an untouched field shows.
TSettings Sentinel() {
  TSettings s;
  s.ColorR = 201;
  s.ColorG = 202;
  s.ColorY = 203;
  s.ColorB = 204;
  s.FonR = 205;
  s.FonG = 206;
  s.FonY = 207;
  s.FonB = 208;
  s.ZadMax = 209;
  s.ZadMin = 210;
  s.ZadT = 211;
  s.Kind = 212;
  s.Sleep = 213;
  s.ARU = 214;
  s.Zat = 4242;
  s.Os = 7.75f;
  s.TipComp = 217;
  s.UrovenR = -1018;
  s.UrovenG = -1019;
  s.UrovenY = -1020;
  s.UrovenB = -1021;
  s.FreqMinR = 9022.5L;
  s.FreqMaxR = 9023.5L;
  s.FreqMinG = 9024.5L;
  s.FreqMaxG = 9025.5L;
  s.FreqMinY = 9026.5L;
  s.FreqMaxY = 9027.5L;
  s.FreqMinB = 9028.5L;
  s.FreqMaxB = 9029.5L;
  s.ZatF = 4343;
  return s;
}

// The file of defaults with some lines replaced, each line ending as given.
std::string File(const std::map<int, std::string>& lines = {}, const char* end = "\r\n", int count = 30) {
  const std::vector<std::string> defaults = DefaultSettingsLines();
  std::string t;
  for (int line = 1; line <= count; ++line) {
    const auto it = lines.find(line);
    t += (it != lines.end() ? it->second : defaults[std::size_t(line - 1)]) + end;
  }
  return t;
}

using SettingsFileRead = SettingsFolderTest;

TEST_F(SettingsFileRead, EdgeCases) {
  struct Case {
    const char* what;
    std::string content;
    bool comma;                         // the locale's separator: ',' or '.'
    int badLine;                        // 0: the whole file reads
    std::string message;                // the error's text when badLine
    std::map<int, long double> expect;  // line -> value where it differs from the file of defaults
  };
  const long double nearest11 = 1.1f;
  const std::string twoGarbageLines = "garbage\r\n\r\n";
  const std::vector<Case> cases = {
      {"the file of defaults", File(), true, 0, "", {}},
      {"more than thirty lines", File() + "31\r\nabc\r\n", false, 0, "", {}},
      {"more than thirty lines, bad ones", File() + twoGarbageLines, true, 0, "", {}},
      {"twenty-nine lines", File({}, "\r\n", 29), false, 30, "'' is not a valid integer value", {}},
      {"last line without its end", File().substr(0, File().size() - 2), false, 0, "", {}},
      {"LF line ends", File({}, "\n"), true, 0, "", {}},
      {"LF line ends, comma on line 16", File({{16, "2,5"}}, "\n"), true, 0, "", {{16, 2.5L}}},
      {"a lone CR is dropped", File({{12, "6\r1"}, {13, "\r7\r"}}), false, 0, "", {{12, 61}, {13, 7}}},
      {"CR CR LF", File({{1, "9\r"}}), false, 0, "", {{1, 9}}},
      {"empty file", "", false, 1, "'' is not a valid integer value", {}},
      {"line 16 with a point, comma locale",
       File({{16, "2.5"}}),
       true,
       16,
       "'2.5' is not a valid floating point value",
       {}},
      {"line 16 with a comma, point locale",
       File({{16, "2,5"}}),
       false,
       16,
       "'2,5' is not a valid floating point value",
       {}},
      {"line 16 with a comma, comma locale", File({{16, "2,5"}}), true, 0, "", {{16, 2.5L}}},
      {"line 16 with a point, point locale", File({{16, "2.5"}}), false, 0, "", {{16, 2.5L}}},
      {"float nearest 1.1, comma", File({{16, "1,10000002384186"}}), true, 0, "", {{16, nearest11}}},
      {"float nearest 1.1, point", File({{16, "1.10000002384186"}}), false, 0, "", {{16, nearest11}}},
      {"line 16 empty", File({{16, ""}}), true, 16, "'' is not a valid floating point value", {}},
      {"line 16 beyond a float", File({{16, "1E39"}}), true, 16, "'1E39' is not a valid floating point value", {}},
      {"line 16 with blanks and exponent", File({{16, " 2,5E1 "}}), true, 0, "", {{16, 25}}},
      {"band edge 540,5", File({{22, "540,5"}}), true, 22, "'540,5' is not a valid integer value", {}},
      {"band edge 540.5", File({{22, "540.5"}}), false, 22, "'540.5' is not a valid integer value", {}},
      {"band edge 540", File({{22, "540"}}), true, 0, "", {{22, 540}}},
      {"band edge -3 and the largest",
       File({{28, "-3"}, {29, "2147483647"}}),
       true,
       0,
       "",
       {{28, -3}, {29, 2147483647}}},
      {"blank then 12", File({{1, " 12"}}), false, 0, "", {{1, 12}}},
      {"12 then a blank", File({{1, "12 "}}), false, 1, "'12 ' is not a valid integer value", {}},
      {"empty line 1", File({{1, ""}}), false, 1, "'' is not a valid integer value", {}},
      {"tab then 12", File({{1, "\t12"}}), false, 1, "'\t12' is not a valid integer value", {}},
      {"300 on line 1", File({{1, "300"}}), false, 0, "", {{1, 44}}},
      {"-1 on line 5", File({{5, "-1"}}), false, 0, "", {{5, 255}}},
      {"-5 on line 18", File({{18, "-5"}}), false, 0, "", {{18, -5}}},
      {"300 on line 18", File({{18, "300"}}), false, 0, "", {{18, 300}}},
      {"low 16 bits of Zat and ZatF", File({{15, "65541"}, {30, "70000"}}), false, 0, "", {{15, 5}, {30, 4464}}},
      {"hexadecimal",
       File({{1, "$1F"}, {2, "0x1f"}, {3, "x1F"}, {19, "-$1F"}}),
       false,
       0,
       "",
       {{1, 31}, {2, 31}, {3, 31}, {19, -31}}},
      {"signed 32-bit limits",
       File({{18, "2147483647"}, {19, "-2147483648"}}),
       false,
       0,
       "",
       {{18, 2147483647}, {19, -2147483648.0L}}},
      {"2147483648", File({{18, "2147483648"}}), false, 18, "'2147483648' is not a valid integer value", {}},
      {"ZatF as float text of a fraction",
       File({{30, "1000,5"}}),
       true,
       30,
       "'1000,5' is not a valid integer value",
       {}},
      {"blanks across the read buffer", File({{1, std::string(5000, ' ') + "12"}}), false, 0, "", {{1, 12}}},
      {"a long bad line, quoted by its first 100 characters",
       File({{2, std::string(9000, '7')}}),
       false,
       2,
       "'" + std::string(100, '7') + "\xE2\x80\xA6' is not a valid integer value",
       {}},
      {"a long bad line 16",
       File({{16, "1" + std::string(20000, '0')}}),
       true,
       16,
       "'1" + std::string(99, '0') + "\xE2\x80\xA6' is not a valid floating point value",
       {}},
      {"a NUL in a line, quoted whole",
       File({{4, std::string("1\0"
                             "2",
                             3)}}),
       false,
       4,
       "'1\xEF\xBF\xBD"
       "2' is not a valid integer value",
       {}},
      {"lines ended by CR alone run together",
       File({}, "\r"),
       false,
       1,
       "'" + File({}, "") + "' is not a valid integer value",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseSeparator(c.comma);
    WriteFile(SettingsFileName, c.content);
    TSettings s = Sentinel();
    const TSettings before = s;
    try {
      ReadSettingsFile(s);
      EXPECT_EQ(c.badLine, 0) << "read without an error";
      EXPECT_FALSE(SettingsFileIsOpen());
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_TRUE(SettingsFileIsOpen()) << "the caller closes the file";
      CloseSettingsFile();
    }
    const int stored = c.badLine ? c.badLine - 1 : 30;
    const TSettings file = DefaultSettings();
    for (int line = 1; line <= 30; ++line) {
      long double want = line > stored ? SettingsField(before, line) : SettingsField(file, line);
      if (line <= stored && c.expect.count(line)) want = c.expect.at(line);
      EXPECT_EQ(SettingsField(s, line), want) << "line " << line;
    }
  }
}

TEST_F(SettingsFileRead, NoFileChangesNothingAndCreatesNothing) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"no set.dat", [] {}},
      {"a directory of that name", [] { ASSERT_EQ(mkdir(SettingsFileName, 0755), 0); }},
      {"a link to a directory",
       [] {
         ASSERT_EQ(mkdir("folder", 0755), 0);
         ASSERT_EQ(symlink("folder", SettingsFileName), 0);
       }},
      {"a link to a file that does not exist", [] { ASSERT_EQ(symlink("missing", SettingsFileName), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyCurrentDir();
    c.make();
    const std::string before = Listing();
    TSettings s = Sentinel();
    ASSERT_NO_THROW(ReadSettingsFile(s));
    ExpectSameSettings(s, Sentinel(), c.what);
    EXPECT_FALSE(SettingsFileIsOpen());
    EXPECT_EQ(Listing(), before);
  }
}

// Every open of one file, by whatever name or link, whoever opens it.
class OpenWatch {
 public:
  explicit OpenWatch(const char* path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ok_ = fd_ >= 0 && inotify_add_watch(fd_, path, IN_OPEN) >= 0;
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  bool ok() const { return ok_; }
  // The opens since the last call.
  int Opens() {
    int opens = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        opens += (e->mask & IN_OPEN) != 0;
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    return opens;
  }

 private:
  int fd_;
  bool ok_ = false;
};

// Only a regular file is opened, read or written. A FIFO held the start in open() for good, a
// link to /dev/zero filled the memory, and a save by root put a file in a device's place. Nor is
// anything else opened to find out what it is: opening a device acts on it (a serial port raises
// its lines), and the file of each case was opened by reading, by keeping a copy of it, and as a
// copy kept before, to compare.
TEST_F(SettingsFileRead, NoOtherKindOfFileIsReadOrWritten) {
  struct Case {
    const char* what;
    std::function<bool()> make;
    const char* node;  // the special file itself, watched for opens; none: the system's, which others open
  };
  const bool root = geteuid() == 0;  // links to a device node of its own, see LinkToCharDevice
  const Case cases[] = {
      {"a FIFO", [] { return mkfifo(SettingsFileName, 0666) == 0; }, SettingsFileName},
      {"a link to a FIFO", [] { return mkfifo("fifo", 0666) == 0 && symlink("fifo", SettingsFileName) == 0; }, "fifo"},
      {"a socket", [] { return MakeSocket(SettingsFileName); }, SettingsFileName},
      {"a link to /dev/zero", [] { return LinkToCharDevice(SettingsFileName, "zero", 5); },
       root ? "dev-zero" : nullptr},
      {"a link to /dev/null", [] { return LinkToCharDevice(SettingsFileName, "null", 3); },
       root ? "dev-null" : nullptr},
  };
  // A reader that waits on the FIFO would hang here: end the test instead.
  alarm(60);
  const auto disarm = qScopeGuard([] { alarm(0); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyCurrentDir();
    ASSERT_TRUE(c.make()) << std::strerror(errno);
    const std::string before = Listing();
    std::optional<OpenWatch> watch;
    if (c.node) {
      watch.emplace(c.node);
      ASSERT_TRUE(watch->ok()) << std::strerror(errno);
    }
    auto expectNotOpened = [&](const char* step) {
      if (watch) {
        EXPECT_EQ(watch->Opens(), 0) << step;
      }
    };
    auto expectRefused = [](const std::function<void()>& step) {
      try {
        step();
        ADD_FAILURE() << "no error";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.errorCode(), NotRegularFileError);
        EXPECT_STREQ(e.what(), "set.dat is not a regular file");
      }
    };
    TSettings s = Sentinel();
    expectRefused([&s] { ReadSettingsFile(s); });
    expectNotOpened("read");
    ExpectSameSettings(s, Sentinel(), c.what);
    EXPECT_FALSE(SettingsFileIsOpen());
    expectRefused([] { WriteSettingsFile(DefaultSettings()); });
    expectRefused([] { WriteDefaultSettingsFile(); });
    expectNotOpened("saved");
    expectRefused([] { KeepBadSettingsFile(); });
    expectNotOpened("kept");
    EXPECT_EQ(Listing(), before);

    // In the place of a copy kept before: passed over unopened.
    ASSERT_EQ(rename(SettingsFileName, "set.dat.bad"), 0);
    WriteFile(SettingsFileName, "bad");
    EXPECT_EQ(KeepBadSettingsFile(), "set.dat.bad.1");
    expectNotOpened("compared with a new copy");
    EXPECT_EQ(ReadFile("set.dat.bad.1"), "bad");
  }
}

// Looking at a name and then opening it are two looks at a name that another process may change
// in between: set.dat swapping names over and over with a link to a FIFO had the FIFO opened now
// and then, /dev/zero likewise. Here the name is swapped at that very moment in each step that
// opens a file: the file looked at is the one read, copied, compared or written, and what took
// its name is never opened.
TEST_F(SettingsFileRead, ANameSwappedBeforeItsOpenGetsNothingElseOpened) {
  struct Special {
    const char* what;
    std::function<bool()> make;
    const char* node;  // the special file, by its own name; watched for opens when ours
    bool watched;
  };
  const bool root = geteuid() == 0;  // a device node of its own, see LinkToCharDevice
  const Special specials[] = {
      {"FIFO", [] { return mkfifo("fifo", 0666) == 0 && chmod("fifo", 0666) == 0; }, "fifo", true},
      {"device", [root] { return LinkToCharDevice("dev-link", "null", 3) && (!root || chmod("dev-null", 0666) == 0); },
       root ? "dev-null" : "/dev/null", root},
  };
  const std::string good = File({{1, "42"}});
  struct Case {
    const char* what;
    std::function<void(const std::string& special)> make;  // a link to special among its files
    const char* looked;                                    // the regular file the step looks at
    const char *swapped, *with;                            // the names swapped right after that look
    std::function<std::string()> run;                      // what the step gave
    std::string expect;
  };
  const Case cases[] = {
      {"read",
       [&](const std::string& special) {
         WriteFile(SettingsFileName, good);
         ASSERT_EQ(symlink(special.c_str(), "decoy"), 0);
       },
       SettingsFileName, SettingsFileName, "decoy",
       [] {
         TSettings s = Sentinel();
         ReadSettingsFile(s);
         return std::to_string(s.ColorR);
       },
       "42"},
      {"kept as a copy",
       [](const std::string& special) {
         WriteFile(SettingsFileName, "bad");
         ASSERT_EQ(symlink(special.c_str(), "decoy"), 0);
       },
       SettingsFileName, SettingsFileName, "decoy",
       [] {
         const std::string kept = KeepBadSettingsFile();
         return kept + ":" + ReadFile(kept);
       },
       "set.dat.bad:bad"},
      {"compared with a copy kept before",
       [](const std::string& special) {
         WriteFile(SettingsFileName, "bad");
         WriteFile("set.dat.bad", "bad");
         ASSERT_EQ(symlink(special.c_str(), "decoy"), 0);
       },
       "set.dat.bad", "set.dat.bad", "decoy", [] { return KeepBadSettingsFile(); }, "set.dat.bad"},
      // The folder takes no new file, so the save writes the file in place; nobody may swap the
      // file in it, but the folder's own name on the way to it is swapped.
      {"rewritten in place",
       [&](const std::string& special) {
         ASSERT_EQ(mkdir("shared", 0755), 0);
         WriteFile("shared/settings", good);
         ASSERT_EQ(chmod("shared/settings", 0666), 0);
         ASSERT_EQ(chmod("shared", 0555), 0);
         ASSERT_EQ(symlink("shared/settings", SettingsFileName), 0);
         ASSERT_EQ(mkdir("decoy", 0755), 0);
         ASSERT_EQ(symlink(special.c_str(), "decoy/settings"), 0);
         ASSERT_EQ(chmod(".", 0777), 0);
       },
       "shared/settings", "shared", "decoy",
       [] {
         const int rc = RunUnprivileged([] {
           try {
             WriteSettingsFile(DefaultSettings());
             return 0;
           } catch (const EInOutError& e) {
             return e.errorCode();
           }
         });
         const bool saved = ReadFile("decoy/settings") == SettingsFileText(DefaultSettings());
         return std::to_string(rc) + (saved ? ", saved" : ", not saved");
       },
       "0, saved"},
  };
  // A reader that waits on the FIFO would hang here: end the test instead.
  alarm(60);
  const auto disarm = qScopeGuard([] {
    alarm(0);
    BetweenLookAndOpen = nullptr;
  });
  for (const Special& special : specials)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + special.what);
      EmptyCurrentDir();
      ASSERT_TRUE(special.make()) << std::strerror(errno);
      const std::string node = special.node[0] == '/' ? special.node : Path() + "/" + special.node;
      c.make(node);
      if (HasFatalFailure()) return;
      struct stat looked;
      ASSERT_EQ(stat(c.looked, &looked), 0);
      std::optional<OpenWatch> watch;
      if (special.watched) {
        watch.emplace(special.node);
        ASSERT_TRUE(watch->ok()) << std::strerror(errno);
      }
      bool swapped = false;
      BetweenLookAndOpen = [&](const std::string& name) {
        struct stat st;
        if (swapped || stat(name.c_str(), &st) != 0 || st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) return;
        swapped = true;
        (void)renameat2(AT_FDCWD, c.swapped, AT_FDCWD, c.with, RENAME_EXCHANGE);
      };
      std::string got;
      try {
        got = c.run();
      } catch (const EInOutError& e) {
        got = std::string("error: ") + e.what();
      }
      BetweenLookAndOpen = nullptr;
      struct stat now;
      ASSERT_EQ(lstat(c.looked, &now), 0);
      EXPECT_TRUE(S_ISLNK(now.st_mode)) << "the name looked at was swapped";
      if (watch) {
        EXPECT_EQ(watch->Opens(), 0);
      }
      EXPECT_EQ(got, c.expect);
    }
}

// A file is opened again through /proc once it is known to be regular. Without /proc that open
// finds no file, which a reader takes for no set.dat: the settings would be skipped unsaid.
TEST_F(SettingsFileRead, WithoutProcTheFileIsNotTakenForMissing) {
  std::string whyNot;
  const std::optional<int> rc = RunOnOwnFileSystem(
      "/proc", "size=64k",
      [] {
        WriteDefaultSettingsFile();
        TSettings s = Sentinel();
        try {
          ReadSettingsFile(s);
          return 1;
        } catch (const EInOutError& e) {
          if (e.errorCode() != NoProcError) return 2;
          if (std::string(e.what()) != "set.dat cannot be opened: /proc is not mounted") return 3;
        }
        return SettingsFileIsOpen() ? 4 : 0;
      },
      whyNot);
  if (!rc) GTEST_SKIP() << "no file system of its own over /proc: " << whyNot;
  EXPECT_EQ(*rc, 0);
}

TEST_F(SettingsFileRead, CloseAfterBadValueThenFileCanBeWrittenAgain) {
  WriteFile(SettingsFileName, File({{16, "bad"}}));
  TSettings s = Sentinel();
  EXPECT_THROW(ReadSettingsFile(s), EConvertError);
  ASSERT_TRUE(SettingsFileIsOpen());
  CloseSettingsFile();
  EXPECT_FALSE(SettingsFileIsOpen());
  // A second close finds no open file: the platform's error test fails.
  try {
    CloseSettingsFile();
    ADD_FAILURE() << "closing a closed file passed";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.errorCode(), EBADF);
    EXPECT_STREQ(e.what(), std::strerror(EBADF));
  }
  WriteDefaultSettingsFile();
  EXPECT_EQ(ReadFile(SettingsFileName), DefaultSettingsFileBytes());
}

TEST_F(SettingsFileRead, FileThatCannotBeOpenedRaisesIOErrorBeforeStoringAnything) {
  WriteFile(SettingsFileName, File());
  ASSERT_EQ(chmod(SettingsFileName, 0000), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  // Root may read anything: the attempt runs as an ordinary user.
  const int rc = RunUnprivileged([] {
    TSettings s = Sentinel();
    try {
      ReadSettingsFile(s);
      return 1;
    } catch (const EInOutError& e) {
      if (e.errorCode() != EACCES || std::string(e.what()) != std::strerror(EACCES)) return 2;
    }
    const TSettings untouched = Sentinel();
    for (int line = 1; line <= 30; ++line)
      if (SettingsField(s, line) != SettingsField(untouched, line)) return 3;
    if (SettingsFileIsOpen()) return 4;
    try {
      CloseSettingsFile();
      return 5;
    } catch (const EInOutError& e) {
      return e.errorCode() == EBADF ? 0 : 6;
    }
  });
  EXPECT_EQ(rc, 0);
}

using SettingsFileWrite = SettingsFolderTest;

TEST_F(SettingsFileWrite, SavedFileLineByLine) {
  TSettings s{};
  s.ColorR = 1;
  s.ColorG = 2;
  s.ColorY = 3;
  s.ColorB = 255;
  s.FonR = 255;
  s.FonG = 0;
  s.FonY = 7;
  s.FonB = 8;
  s.ZadMax = 40;
  s.ZadMin = 5;
  s.ZadT = 100;
  s.Kind = 50;
  s.Sleep = 80;
  s.ARU = 5;
  s.Zat = 65535;
  s.Os = 1.1f;
  s.TipComp = 1;
  s.UrovenR = 2;
  s.UrovenG = -5;
  s.UrovenY = 300;
  s.UrovenB = INT32_MIN;
  s.FreqMinR = 1;
  s.FreqMaxR = 540;
  s.FreqMinG = 1500;
  s.FreqMaxG = 3000;
  s.FreqMinY = 540;
  s.FreqMaxY = 1500;
  s.FreqMinB = 3000;
  s.FreqMaxB = 10500;
  s.ZatF = 1000;
  for (bool comma : {true, false}) {
    UseSeparator(comma);
    WriteSettingsFile(s);
    const std::string os = comma ? "1,10000002384186" : "1.10000002384186";
    EXPECT_EQ(ReadFile(SettingsFileName),
              "1\r\n2\r\n3\r\n255\r\n255\r\n0\r\n7\r\n8\r\n40\r\n5\r\n100\r\n50\r\n80\r\n5\r\n65535\r\n" + os +
                  "\r\n1\r\n2\r\n-5\r\n300\r\n-2147483648\r\n1\r\n540\r\n1500\r\n3000\r\n540\r\n1500\r\n3000\r\n"
                  "10500\r\n1000\r\n");
    TSettings back = Sentinel();
    ReadSettingsFile(back);
    ExpectSameSettings(back, s, comma ? "comma" : "point");
  }
  // Os of 2.5 and 2 under both separators.
  for (bool comma : {true, false}) {
    UseSeparator(comma);
    for (float os : {2.5f, 2.0f}) {
      s.Os = os;
      WriteSettingsFile(s);
      const std::string line16 = ReadFile(SettingsFileName).substr(0, 200);
      const std::string want = os == 2.0f ? "\r\n2\r\n" : (comma ? "\r\n2,5\r\n" : "\r\n2.5\r\n");
      EXPECT_NE(line16.find("65535" + want), std::string::npos) << line16;
      TSettings back = Sentinel();
      ReadSettingsFile(back);
      EXPECT_EQ(back.Os, os);
    }
  }
}

// The file of defaults is checked against bytes of the tests' own: compared with the program's
// table of defaults, a wrong default there failed no test.
TEST_F(SettingsFileWrite, DefaultsAreTheKnownBytesAndEqualASaveOfTheSameValues) {
  for (bool comma : {true, false}) {
    UseSeparator(comma);
    WriteDefaultSettingsFile();
    const std::string defaults = ReadFile(SettingsFileName);
    EXPECT_EQ(defaults, DefaultSettingsFileBytes());
    TSettings read = Sentinel();
    ReadSettingsFile(read);
    ExpectSameSettings(read, DefaultSettings(), "defaults read back");

    ASSERT_EQ(unlink(SettingsFileName), 0);
    WriteSettingsFile(DefaultSettings());
    EXPECT_EQ(ReadFile(SettingsFileName), defaults);
  }
}

TEST_F(SettingsFileWrite, SavingTwiceWritesIdenticalFiles) {
  TSettings s = Sentinel();
  for (long double* edge :
       {&s.FreqMinR, &s.FreqMaxR, &s.FreqMinG, &s.FreqMaxG, &s.FreqMinY, &s.FreqMaxY, &s.FreqMinB, &s.FreqMaxB})
    *edge = std::floor(*edge);
  UseSeparator(true);
  WriteSettingsFile(s);
  const std::string first = ReadFile(SettingsFileName);
  WriteSettingsFile(s);
  EXPECT_EQ(ReadFile(SettingsFileName), first);
  EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
}

TEST_F(SettingsFileWrite, RandomSettingsReadBackEqualUnderBothSeparators) {
  std::mt19937 rng(20240501);
  auto byte = [&] { return std::uint8_t(rng()); };
  auto word = [&] { return std::uint16_t(rng()); };
  auto level = [&] { return std::int32_t(rng()); };
  // Band edges are whole numbers: from whole-number editors or from this file's 32-bit lines.
  auto edge = [&] { return static_cast<long double>(std::int32_t(rng())); };
  auto anyFloat = [&] {
    for (;;) {
      const std::uint32_t bits = rng();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      if (std::isfinite(f)) return f;
    }
  };
  for (bool comma : {true, false}) {
    UseSeparator(comma);
    for (int i = 0; i < 150; ++i) {
      TSettings s;
      s.ColorR = byte();
      s.ColorG = byte();
      s.ColorY = byte();
      s.ColorB = byte();
      s.FonR = byte();
      s.FonG = byte();
      s.FonY = byte();
      s.FonB = byte();
      s.ZadMax = byte();
      s.ZadMin = byte();
      s.ZadT = byte();
      s.Kind = byte();
      s.Sleep = byte();
      s.ARU = byte();
      s.Zat = word();
      // Half the cases in the editor's own range and steps, half any finite float.
      s.Os = i % 2 ? anyFloat() : float((110 + int(rng() % 891)) / 100.0);
      s.TipComp = byte();
      s.UrovenR = level();
      s.UrovenG = level();
      s.UrovenY = level();
      s.UrovenB = level();
      s.FreqMinR = edge();
      s.FreqMaxR = edge();
      s.FreqMinG = edge();
      s.FreqMaxG = edge();
      s.FreqMinY = edge();
      s.FreqMaxY = edge();
      s.FreqMinB = edge();
      s.FreqMaxB = edge();
      s.ZatF = word();
      WriteSettingsFile(s);
      TSettings back = Sentinel();
      ASSERT_NO_THROW(ReadSettingsFile(back)) << ReadFile(SettingsFileName);
      const std::string where = std::string(comma ? "comma" : "point") + " case " + std::to_string(i);
      ExpectSameSettings(back, s, where);
      if (HasFailure()) return;
    }
  }
}

TEST_F(SettingsFileWrite, FailuresRaiseIOErrorAndLeaveTheFileAsItWas) {
  const std::string previous = File({{1, "77"}});
  TSettings s = DefaultSettings();
  s.ColorR = 1;

  // A read-only file: refused even for root, whom the system would let write it.
  WriteFile(SettingsFileName, previous);
  ASSERT_EQ(chmod(SettingsFileName, 0444), 0);
  void (*const writers[])(const TSettings&) = {[](const TSettings& t) { WriteSettingsFile(t); },
                                               [](const TSettings&) { WriteDefaultSettingsFile(); }};
  for (auto write : writers) {
    try {
      write(s);
      ADD_FAILURE() << "a read-only file was written";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.errorCode(), EACCES);
      EXPECT_STREQ(e.what(), std::strerror(EACCES));
    }
    EXPECT_EQ(ReadFile(SettingsFileName), previous);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
  }

  // A directory in the file's place stays as it is.
  ASSERT_EQ(unlink(SettingsFileName), 0);
  ASSERT_EQ(mkdir(SettingsFileName, 0755), 0);
  EXPECT_THROW(WriteSettingsFile(s), EInOutError);
  struct stat st;
  ASSERT_EQ(stat(SettingsFileName, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
  ASSERT_EQ(rmdir(SettingsFileName), 0);
}

TEST_F(SettingsFileWrite, ReplacingKeepsTheFilesModeAndALink) {
  // A new file gets the mode a plain create would give it.
  struct stat st;
  {
    const mode_t mask = umask(022);
    const auto restore = qScopeGuard([mask] { umask(mask); });
    WriteDefaultSettingsFile();
    ASSERT_EQ(stat(SettingsFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }

  // An existing file keeps its mode.
  ASSERT_EQ(chmod(SettingsFileName, 0600), 0);
  WriteSettingsFile(DefaultSettings());
  ASSERT_EQ(stat(SettingsFileName, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // A set.dat that links elsewhere stays a link; the file it names is replaced.
  ASSERT_EQ(mkdir("real", 0755), 0);
  ASSERT_EQ(rename(SettingsFileName, "real/settings"), 0);
  ASSERT_EQ(symlink("real/settings", SettingsFileName), 0);
  TSettings s = DefaultSettings();
  s.ColorR = 42;
  WriteSettingsFile(s);
  ASSERT_EQ(lstat(SettingsFileName, &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile("real/settings"), File({{1, "42"}}));
  EXPECT_TRUE(QDir("real").entryList(QDir::Files | QDir::Hidden).size() == 1);

  // A chain of links to a file that does not exist yet, each link read from its own folder: the
  // save creates the file at the end and every link stays a link.
  EmptyCurrentDir();
  ASSERT_EQ(mkdir("links", 0755), 0);
  ASSERT_EQ(mkdir("data", 0755), 0);
  ASSERT_EQ(symlink("links/hop", SettingsFileName), 0);
  ASSERT_EQ(symlink("../data/settings", "links/hop"), 0);
  TSettings read = Sentinel();
  ReadSettingsFile(read);
  ExpectSameSettings(read, Sentinel(), "nothing to read yet");
  WriteSettingsFile(s);
  EXPECT_EQ(Listing(), "data:dir links:dir set.dat:link>links/hop ");
  EXPECT_EQ(Listing("links"), "hop:link>../data/settings ");
  EXPECT_EQ(Listing("data"), "settings:file ");
  EXPECT_EQ(ReadFile("data/settings"), File({{1, "42"}}));
  ReadSettingsFile(read);
  EXPECT_EQ(read.ColorR, 42);

  // Links in a loop lead to no file: reading and saving fail, and the links stay.
  EmptyCurrentDir();
  ASSERT_EQ(symlink("loop", SettingsFileName), 0);
  ASSERT_EQ(symlink(SettingsFileName, "loop"), 0);
  try {
    ReadSettingsFile(read);
    ADD_FAILURE() << "a loop was read";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.errorCode(), ELOOP);
  }
  try {
    WriteSettingsFile(s);
    ADD_FAILURE() << "a loop was written";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.errorCode(), ELOOP);
  }
  EXPECT_EQ(Listing(), "loop:link>set.dat set.dat:link>loop ");
}

// A save follows links as an open does: at most 40 in one name, those of its folders counted
// too; a chain of exactly 40 was read at start but failed to save with ELOOP.
TEST_F(SettingsFileWrite, LinksAreFollowedAsTheKernelFollowsThem) {
  struct Case {
    const char* what;
    int fileLinks;    // set.dat, then a chain to the file
    int folderLinks;  // a chain to the file's folder
    int error;        // 0: saved
  };
  const Case cases[] = {
      {"40 links", 40, 0, 0},
      {"41 links", 41, 0, ELOOP},
      {"30 links, then 10 to the folder", 30, 10, 0},
      {"30 links, then 11 to the folder", 30, 11, ELOOP},
  };
  TSettings s = DefaultSettings();
  s.ColorR = 42;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyCurrentDir();
    ASSERT_EQ(mkdir("data", 0755), 0);
    // folder1 -> folder2 -> ... -> data; set.dat -> link2 -> ... -> folder1/settings or data/settings
    for (int i = 1; i <= c.folderLinks; ++i) {
      const std::string to = i == c.folderLinks ? "data" : "folder" + std::to_string(i + 1);
      ASSERT_EQ(symlink(to.c_str(), ("folder" + std::to_string(i)).c_str()), 0);
    }
    const std::string file = c.folderLinks ? "folder1/settings" : "data/settings";
    for (int i = 1; i <= c.fileLinks; ++i) {
      const std::string from = i == 1 ? SettingsFileName : "link" + std::to_string(i);
      const std::string to = i == c.fileLinks ? file : "link" + std::to_string(i + 1);
      ASSERT_EQ(symlink(to.c_str(), from.c_str()), 0);
    }
    // The kernel's own verdict on the name.
    struct stat st;
    ASSERT_NE(stat(SettingsFileName, &st), 0);
    ASSERT_EQ(errno, c.error ? ELOOP : ENOENT);
    const std::string listing = Listing();

    TSettings read = Sentinel();
    int readError = 0, saveError = 0;
    try {
      ReadSettingsFile(read);
    } catch (const EInOutError& e) {
      readError = e.errorCode();
    }
    try {
      WriteSettingsFile(s);
    } catch (const EInOutError& e) {
      saveError = e.errorCode();
    }
    EXPECT_EQ(readError, c.error);
    EXPECT_EQ(saveError, c.error);
    EXPECT_EQ(Listing(), listing) << "every link stays a link";
    if (c.error) {
      EXPECT_EQ(Listing("data"), "");
      continue;
    }
    EXPECT_EQ(Listing("data"), "settings:file ");
    EXPECT_EQ(ReadFile("data/settings"), SettingsFileText(s));
    ReadSettingsFile(read);
    EXPECT_EQ(read.ColorR, 42);
  }
}

// The file a save writes first, beside the file it replaces, is named after it: a link to a file
// with a name of 240 bytes failed to save with "File name too long", as the temporary name took
// the whole name and then some. The temporary file is seen as it is created: its name keeps the
// start of the file's name, whole letters only, and the suffix that makes it unique.
TEST_F(SettingsFileWrite, ALinkToALongFileNameSaves) {
  std::string cyrillic;
  for (int i = 0; i < 127; ++i) cyrillic += "\xD0\xB6";  // ж
  struct Case {
    const char* what;
    std::string file;  // in the folder "data", set.dat linking to it; none: set.dat itself
  };
  // Whatever room the suffix leaves, one of the two names of two-byte letters is cut inside one.
  const Case cases[] = {
      {"a name of 255 bytes", std::string(255, 'n')},
      {"a name of 127 two-byte letters", cyrillic},
      {"a name of one letter, then 127 two-byte ones", "a" + cyrillic},
      {"set.dat itself, not a link", ""},
  };
  TSettings s = DefaultSettings();
  s.ColorR = 42;
  const std::string pid = "." + std::to_string(getpid()) + ".";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyCurrentDir();
    const bool linked = !c.file.empty();
    const std::string dir = linked ? "data" : ".", base = linked ? c.file : SettingsFileName;
    const std::string file = dir + "/" + base;
    if (linked) {
      ASSERT_EQ(mkdir("data", 0755), 0);
      ASSERT_EQ(symlink(file.c_str(), SettingsFileName), 0);
    }
    WriteFile(file, "old");

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    const auto closeWatch = qScopeGuard([watch] { close(watch); });
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0) << std::strerror(errno);
    try {
      WriteSettingsFile(s);
    } catch (const EInOutError& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(ReadFile(file), SettingsFileText(s));
    EXPECT_EQ(Listing(dir), linked ? base + ":file " : "set.dat:file ") << "no temporary left";
    if (linked) {
      EXPECT_EQ(Listing(), "data:dir set.dat:link>" + file + " ");
    }

    std::vector<std::string> created;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        created.emplace_back(e->name);
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    EXPECT_EQ(created.size(), 1u) << "one temporary file";
    if (created.size() != 1) continue;
    const std::string temp = created[0];
    EXPECT_EQ(temp[0], '.') << temp;
    const std::size_t suffix = temp.find(pid);
    ASSERT_NE(suffix, std::string::npos) << temp;
    const std::size_t kept = suffix - 1;  // the bytes of the file's name in it
    EXPECT_GT(kept, 0u) << temp;
    EXPECT_EQ(temp.substr(1, kept), base.substr(0, kept)) << temp;
    EXPECT_EQ(QString::fromUtf8(temp).toUtf8().toStdString(), temp) << "a letter cut in two";
    EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp");
    if (!linked) {
      EXPECT_EQ(kept, base.size()) << "a short name is kept whole";
    }
  }
}

// A folder that takes no new file (read-only to the user, or sticky and the file another
// user's) while the file itself may be written: the save rewrites the file in place. A save or
// the file of defaults failed there with "Permission denied".
TEST_F(SettingsFileWrite, FolderThatRefusesNewFilesGetsTheFileRewrittenInPlace) {
  const std::string previous = File({{1, "77"}});
  TSettings s = DefaultSettings();
  s.ColorR = 1;
  enum Writer { Save, Defaults };
  struct Case {
    const char* what;
    Writer writer;
    std::function<void()> make;  // in the case's folder, as root
    const char* file;            // what the writer writes, relative to the case's folder
    int error;                   // 0: written
  };
  std::vector<Case> cases = {
      {"read-only folder, save", Save,
       [&] {
         WriteFile(SettingsFileName, previous);
         ASSERT_EQ(chmod(SettingsFileName, 0666), 0);
         ASSERT_EQ(chmod(".", 0555), 0);
       },
       "set.dat", 0},
      {"read-only folder, defaults", Defaults,
       [&] {
         WriteFile(SettingsFileName, previous);
         ASSERT_EQ(chmod(SettingsFileName, 0666), 0);
         ASSERT_EQ(chmod(".", 0555), 0);
       },
       "set.dat", 0},
      {"link into a read-only folder", Save,
       [&] {
         ASSERT_EQ(mkdir("shared", 0755), 0);
         WriteFile("shared/settings", previous);
         ASSERT_EQ(chmod("shared/settings", 0666), 0);
         ASSERT_EQ(chmod("shared", 0555), 0);
         ASSERT_EQ(symlink("shared/settings", SettingsFileName), 0);
         ASSERT_EQ(chmod(".", 0777), 0);
       },
       "shared/settings", 0},
      {"read-only folder, read-only file", Save,
       [&] {
         WriteFile(SettingsFileName, previous);
         ASSERT_EQ(chmod(SettingsFileName, 0444), 0);
         ASSERT_EQ(chmod(".", 0555), 0);
       },
       "set.dat", EACCES},
      {"read-only folder, no file yet", Defaults, [] { ASSERT_EQ(chmod(".", 0555), 0); }, "set.dat", EACCES},
  };
  // Only root can give the folder a file of another user.
  if (geteuid() == 0)
    cases.push_back({"sticky folder, another user's file", Save,
                     [&] {
                       WriteFile(SettingsFileName, previous);
                       ASSERT_EQ(chmod(SettingsFileName, 0666), 0);
                       ASSERT_EQ(chmod(".", 01777), 0);
                     },
                     "set.dat", 0});
  ASSERT_EQ(chmod(".", 0755), 0);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = "case" + std::to_string(++n);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    c.make();
    ASSERT_EQ(chdir(".."), 0);
    const std::string file = dir + "/" + c.file;
    struct stat before {};
    const bool existed = stat(file.c_str(), &before) == 0;
    const std::string listing = Listing(dir);

    const int rc = RunUnprivileged([&] {
      if (chdir(dir.c_str()) != 0) return 98;
      try {
        if (c.writer == Save)
          WriteSettingsFile(s);
        else
          WriteDefaultSettingsFile();
        return 0;
      } catch (const EInOutError& e) {
        return e.errorCode();
      }
    });
    EXPECT_EQ(rc, c.error) << (rc && rc < 98 ? std::strerror(rc) : "");
    EXPECT_EQ(Listing(dir), listing) << "no temporary left, every link still a link";
    struct stat after {};
    EXPECT_EQ(stat(file.c_str(), &after) == 0, existed);
    if (!existed) continue;
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    const std::string written = c.writer == Save ? SettingsFileText(s) : DefaultSettingsFileBytes();
    EXPECT_EQ(ReadFile(file.c_str()), c.error ? previous : written);
  }
  // Folders a user other than root could not empty.
  for (int i = 1; i <= n; ++i) {
    const std::string dir = "case" + std::to_string(i);
    chmod(dir.c_str(), 0755);
    chmod((dir + "/shared").c_str(), 0755);
  }
}

// A full disk refuses the file beside as a read-only folder does, but there the one good copy
// must never be truncated in place: the save fails and the file stays.
TEST_F(SettingsFileWrite, FullDiskLeavesTheFileAsItWas) {
  const std::string previous = File({{1, "77"}});
  std::string whyNot;
  const std::optional<int> rc = RunOnOwnFileSystem(
      Path(), "size=64k,nr_inodes=8",
      [&] {
        WriteFile(SettingsFileName, previous);
        for (int i = 0;; ++i) {
          const int fd = open(("filler" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
          if (fd < 0) {
            if (errno != ENOSPC) return 10;
            break;
          }
          close(fd);
        }
        for (bool defaults : {false, true}) {
          try {
            if (defaults)
              WriteDefaultSettingsFile();
            else
              WriteSettingsFile(DefaultSettings());
            return 11;
          } catch (const EInOutError& e) {
            if (e.errorCode() != ENOSPC) return 12;
          }
          if (ReadFile(SettingsFileName) != previous) return 13;
        }
        return 0;
      },
      whyNot);
  if (!rc) GTEST_SKIP() << "no file system of its own for the test: " << whyNot;
  EXPECT_EQ(*rc, 0);
}

using SettingsFileKeep = SettingsFolderTest;

// The bad file kept at activation: a second bad file replaced the first copy, losing the values
// the user had in it.
TEST_F(SettingsFileKeep, CopiesTakeTheFirstFreeNameAndNeverReplaceOne) {
  std::string first(200000, 'x');  // longer than a copy's buffer
  first += "\r\nend";
  WriteFile(SettingsFileName, first);
  ASSERT_EQ(chmod(SettingsFileName, 0640), 0);
  EXPECT_EQ(KeepBadSettingsFile(), "set.dat.bad");
  EXPECT_EQ(ReadFile("set.dat.bad"), first);
  struct stat st;
  ASSERT_EQ(stat("set.dat.bad", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "as private as the file";

  WriteFile(SettingsFileName, "second");
  EXPECT_EQ(KeepBadSettingsFile(), "set.dat.bad.1");
  EXPECT_EQ(ReadFile("set.dat.bad"), first);
  EXPECT_EQ(ReadFile("set.dat.bad.1"), "second");

  // A copy identical to one kept is not made again (a file whose defaults cannot be written is
  // kept at every start).
  EXPECT_EQ(KeepBadSettingsFile(), "set.dat.bad.1");
  WriteFile(SettingsFileName, first);
  EXPECT_EQ(KeepBadSettingsFile(), "set.dat.bad");

  // Whatever else holds a name, it is passed over and stays.
  ASSERT_EQ(mkdir("set.dat.bad.2", 0755), 0);
  ASSERT_EQ(mkfifo("set.dat.bad.3", 0644), 0);
  ASSERT_EQ(symlink("missing", "set.dat.bad.4"), 0);
  WriteFile("set.dat.bad.5", "secon");
  WriteFile(SettingsFileName, "third");
  EXPECT_EQ(KeepBadSettingsFile(), "set.dat.bad.6");
  EXPECT_EQ(ReadFile("set.dat.bad.6"), "third");
  EXPECT_EQ(Listing(),
            "set.dat:file set.dat.bad:file set.dat.bad.1:file set.dat.bad.2:dir set.dat.bad.3:fifo "
            "set.dat.bad.4:link>missing set.dat.bad.5:file set.dat.bad.6:file ");
  EXPECT_EQ(ReadFile("set.dat.bad.5"), "secon");
}

TEST_F(SettingsFileKeep, NoCopyLeavesNothingBehind) {
  // A folder that takes no new file.
  WriteFile(SettingsFileName, "bad");
  ASSERT_EQ(chmod(SettingsFileName, 0666), 0);
  ASSERT_EQ(chmod(".", 0555), 0);
  const int rc = RunUnprivileged([] {
    try {
      KeepBadSettingsFile();
      return 1;
    } catch (const EInOutError& e) {
      return e.errorCode() == EACCES ? 0 : 2;
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Listing(), "set.dat:file ");
  EXPECT_EQ(ReadFile(SettingsFileName), "bad");
}

}  // namespace
