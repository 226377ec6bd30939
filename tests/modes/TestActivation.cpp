// Activation: what the panel holds, shows and writes after its first show, for the settings
// files a user can have.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Files.h"
#include "PanelHarness.h"
#include "PanelState.h"
#include "SettingsFileIO.h"
#include "SettingsFiles.h"

using namespace velmora_test;

namespace {

// A file a user saved: every value in range and different from the layout's.
const std::vector<std::string> kSavedLines = {"10", "20",  "30",  "40",  "50",   "60",   "70",   "80",   "30",   "3",
                                              "7",  "40",  "20",  "9",   "500",  "2.5",  "0",    "3",    "4",    "5",
                                              "6",  "100", "600", "700", "1700", "1800", "2900", "3100", "9000", "700"};

std::vector<std::string> With(std::vector<std::string> lines, std::map<int, std::string> changes) {
  for (auto& [line, text] : changes) lines[std::size_t(line - 1)] = text;
  return lines;
}

// What a panel without a file ends with: the editors' clamped zeros, stored back.
TSettings NoFile() {
  TSettings s{};
  s.ZadMax = 2;
  s.ZadMin = 1;
  s.FreqMinR = 0;
  s.FreqMaxR = s.FreqMinG = s.FreqMaxG = s.FreqMinY = s.FreqMaxY = s.FreqMinB = s.FreqMaxB = 1;
  s.Kind = s.Sleep = s.ARU = 1;
  s.Zat = s.ZatF = 1;
  s.Os = 1.1f;
  return s;
}

// A saved file with a bad line 16: lines 1 to 15 from the file, the rest as without a file.
std::vector<std::string> Bad16Lines() { return With(kSavedLines, {{16, "2,5x"}}); }
TSettings Bad16() {
  TSettings s = NoFile();
  s.ColorR = 10;
  s.ColorG = 20;
  s.ColorY = 30;
  s.ColorB = 40;
  s.FonR = 50;
  s.FonG = 60;
  s.FonY = 70;
  s.FonB = 80;
  s.ZadMax = 30;
  s.ZadMin = 3;
  s.ZadT = 7;
  s.Kind = 40;
  s.Sleep = 20;
  s.ARU = 9;
  s.Zat = 500;
  return s;
}

QStringList DirEntries() {
  return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

class Activation : public PanelHarness {
 protected:
  // Counts the change events of the editors and the compression choice that activation loads,
  // by control name, from the window's creation on.
  void CountChanges() {
    TfrmMain& w = *win;
    for (SpinEdit* e :
         {w.spMax, w.spMin, w.seMinR, w.seMaxR, w.seMinG, w.seMaxG,  w.seMinY, w.seMaxY, w.seMinB, w.seMaxB,
          w.seFR,  w.seFG,  w.seFY,   w.seFB,   w.tbKind, w.tbSleep, w.tbARU,  w.tbZat,  w.tbZatF, w.tbOs}) {
      const QString name = e->objectName();
      QObject::connect(e, &SpinEdit::change, [this, name] { ++changes_[name]; });
    }
    QObject::connect(w.rgTipComp, &RadioGroup::click, [this] { ++changes_[QStringLiteral("rgTipComp")]; });
  }

  // The start-up look that activation leaves whatever the file held.
  void ExpectWorkingLayout() {
    TfrmMain& w = *win;
    EXPECT_EQ(Mode, 1);
    EXPECT_EQ(w.StatusBar->panelText(1), QStringLiteral(" Не найдено HID устройство"));
    EXPECT_EQ(w.StatusBar->panelText(0), QStringLiteral(" Версия ПО МК: ?"));
    EXPECT_EQ(w.StatusBar->panelText(2), QStringLiteral(" Серийный номер: ?"));
    EXPECT_EQ(w.lblPRD->text(), QString());
    EXPECT_EQ(w.lblMAN->text(), QString());
    EXPECT_FALSE(w.LED1->status());
    // The manual sliders at 0, the timed slider at 1 with its fixed text, the levels at 1.
    for (ColorTrackBar* t : {w.tbR, w.tbG, w.tbY, w.tbB}) {
      EXPECT_EQ(t->position(), 0) << t->objectName().toStdString();
      EXPECT_FALSE(t->isEnabled());
    }
    EXPECT_EQ(w.tbT->position(), 1);
    EXPECT_FALSE(w.tbT->isEnabled());
    EXPECT_EQ(w.lblT->text(), QStringLiteral("0,3 сек"));
    for (ColorTrackBar* b : {w.bR, w.bG, w.bY, w.bB}) EXPECT_EQ(b->position(), 1) << b->objectName().toStdString();
    EXPECT_FALSE(w.gbUroven->isEnabled());
    EXPECT_TRUE(w.rgZad->isEnabled());
    EXPECT_TRUE(w.cmdAvt->isDown());
    // The logarithm base stays locked whatever the choice.
    EXPECT_FALSE(w.gbComp->isEnabled());
    EXPECT_FALSE(w.tbOs->isEnabled());
    EXPECT_EQ(w.gbComp->fontColor(), clGray);
    EXPECT_FALSE(w.TimerRender->isActive());
  }

  std::map<QString, int> changes_;
};

struct ActivationCase {
  const char* name;
  std::optional<std::vector<std::string>> file;  // none: no "set.dat"
  TSettings want;
  std::set<QString> ran;  // controls whose change event ran
  int itemIndex;          // rgTipComp after activation
  bool defaultsWritten;   // "set.dat" replaced, the old one kept as .bad
};

std::vector<ActivationCase> Cases() {
  std::vector<ActivationCase> c;
  const std::set<QString> allButTipComp = {"spMax",   "spMin",  "seMaxR", "seMinG", "seMaxG", "seMinY",
                                           "seMaxY",  "seMinB", "seMaxB", "seFR",   "seFB",   "tbKind",
                                           "tbSleep", "tbARU",  "tbZat",  "tbZatF", "tbOs"};
  c.push_back({"no file", std::nullopt, NoFile(), allButTipComp, 0, false});

  c.push_back({"file of defaults",
               DefaultSettingsLines(),
               DefaultSettings(),
               {"spMax", "seMinR", "seMaxR", "seMinB", "seMaxB", "seFR", "seFB", "tbZat"},
               0,
               false});

  TSettings saved{};
  saved.ColorR = 10;
  saved.ColorG = 20;
  saved.ColorY = 30;
  saved.ColorB = 40;
  saved.FonR = 50;
  saved.FonG = 60;
  saved.FonY = 70;
  saved.FonB = 80;
  saved.ZadMax = 30;
  saved.ZadMin = 3;
  saved.ZadT = 7;
  saved.Kind = 40;
  saved.Sleep = 20;
  saved.ARU = 9;
  saved.Zat = 500;
  saved.Os = 2.5f;
  saved.TipComp = 0;
  saved.UrovenR = 3;
  saved.UrovenG = 4;
  saved.UrovenY = 5;
  saved.UrovenB = 6;
  saved.FreqMinR = 100;
  saved.FreqMaxR = 600;
  saved.FreqMinG = 700;
  saved.FreqMaxG = 1700;
  saved.FreqMinY = 1800;
  saved.FreqMaxY = 2900;
  saved.FreqMinB = 3100;
  saved.FreqMaxB = 9000;
  saved.ZatF = 700;
  const std::set<QString> savedRan = {"spMax",  "spMin",   "seMinR", "seMaxR", "seMinG", "seMaxG", "seMinY",
                                      "seMaxY", "seMinB",  "seMaxB", "seFR",   "seFG",   "seFY",   "seFB",
                                      "tbKind", "tbSleep", "tbARU",  "tbZat",  "tbZatF", "tbOs"};
  c.push_back({"a saved file", kSavedLines, saved, savedRan, 0, false});

  TSettings tip1 = saved;
  tip1.TipComp = 1;
  std::set<QString> tipRan = savedRan;
  tipRan.insert("rgTipComp");
  c.push_back({"TipComp 1", With(kSavedLines, {{17, "1"}}), tip1, tipRan, 1, false});
  c.push_back({"TipComp 7", With(kSavedLines, {{17, "7"}}), tip1, tipRan, 1, false});

  c.push_back({"bad line 16",
               Bad16Lines(),
               Bad16(),
               {"spMax", "spMin", "seMaxR", "seMinG", "seMaxG", "seMinY", "seMaxY", "seMinB", "seMaxB", "seFR", "seFG",
                "seFY", "seFB", "tbKind", "tbSleep", "tbARU", "tbZat", "tbZatF", "tbOs"},
               0,
               true});
  // A short file fails at its first missing line.
  TSettings short29 = saved;
  short29.ZatF = 1;  // never read: 0, shown as 1 and stored back
  std::vector<std::string> lines29(kSavedLines.begin(), kSavedLines.end() - 1);
  c.push_back({"29 lines", lines29, short29, savedRan, 0, true});

  // Values outside their editors' ranges: a field is brought into range only where what the
  // editor shows changes.
  TSettings out = saved;
  out.ZadMax = 255;
  out.ZadMin = 1;        // 0 shown as 1
  out.Kind = 1;          // 0 shown as 1
  out.ARU = 50;          // 200 shown as 50
  out.ZatF = 1;          // 0 shown as 1
  out.FreqMinR = 0;      // shown as 1, which the editor already showed: kept
  out.FreqMaxB = 20000;  // shown as 10000, already shown: kept
  out.FreqMinG = 10500;  // 99999 shown as 10500
  out.Os = 10.0f;        // 20 shown as 10.00
  out.TipComp = 1;       // 2 selects the last item
  out.UrovenR = 300;
  out.UrovenG = -5;  // levels are not loaded here
  std::set<QString> outRan = {"spMax",  "spMin", "seMaxR", "seMinG", "seMaxG",   "seMinY", "seMaxY",
                              "seMinB", "seFR",  "seFG",   "seFY",   "seFB",     "tbKind", "tbSleep",
                              "tbARU",  "tbZat", "tbZatF", "tbOs",   "rgTipComp"};
  c.push_back({"out of range",
               With(kSavedLines, {{9, "255"},
                                  {10, "0"},
                                  {12, "0"},
                                  {14, "200"},
                                  {30, "0"},
                                  {22, "0"},
                                  {29, "20000"},
                                  {24, "99999"},
                                  {16, "20"},
                                  {17, "2"},
                                  {18, "300"},
                                  {19, "-5"}}),
               out, outRan, 1, false});
  return c;
}

TEST_F(Activation, TableOfSettingsFiles) {
  for (const ActivationCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    RestartInNewFolder();
    const std::string text = c.file ? SettingsText(*c.file) : std::string();
    if (c.file) WriteFile("set.dat", text);
    // A copy kept at an earlier start: never replaced.
    if (c.defaultsWritten) WriteFile("set.dat.bad", "an older copy\r\n");
    changes_.clear();
    Create(false);
    CountChanges();
    win->show();
    Settle();

    ExpectSameSettings(Settings, c.want);
    ExpectWorkingLayout();
    EXPECT_EQ(win->rgTipComp->itemIndex(), c.itemIndex);
    std::set<QString> ran;
    for (auto& [name, n] : changes_) {
      if (n > 0) ran.insert(name);
      // rgTipComp and every editor change at most once; spMin may be set twice by the delay rule.
      if (name != "spMin") {
        EXPECT_LE(n, 1) << name.toStdString();
      }
    }
    EXPECT_EQ(ran, c.ran);
    EXPECT_TRUE(boxes.errors().empty()) << "no message for a recovery";

    if (!c.file) {
      EXPECT_TRUE(DirEntries().isEmpty()) << DirEntries().join(' ').toStdString();
    } else if (c.defaultsWritten) {
      EXPECT_EQ(ReadFile("set.dat"), DefaultSettingsFileBytes());
      EXPECT_EQ(ReadFile("set.dat.bad"), "an older copy\r\n");
      EXPECT_EQ(ReadFile("set.dat.bad.1"), text) << "the bad file is kept beside the older copy";
      EXPECT_EQ(DirEntries(), QStringList({"set.dat", "set.dat.bad", "set.dat.bad.1"}));
      EXPECT_FALSE(SettingsFileIsOpen());
    } else {
      EXPECT_EQ(ReadFile("set.dat"), text) << "a good file is only read";
      EXPECT_EQ(DirEntries(), QStringList({"set.dat"}));
    }
  }
}

// The defaults written at activation reach the panel at the next entry into a mode that reads.
TEST_F(Activation, DefaultsWrittenAfterBadValueLoadOnNextRead) {
  WriteFile("set.dat", SettingsText(With(kSavedLines, {{3, "x"}})));
  Start(false);
  EXPECT_EQ(Settings.ColorG, 20);
  EXPECT_EQ(Settings.ColorY, 0) << "the bad line and those after it are not read";
  Click(win->cmdRuc);
  ExpectSameSettings(Settings, DefaultSettings());
}

// A "set.dat" that cannot be opened: its error is shown, nothing is written over it, and the
// panel comes up as without a file; a mode button that reads it again shows the error again.
// A FIFO held the start in open() for good, a link to /dev/zero filled the memory.
TEST_F(Activation, UnopenableFileShowsErrorAndWritesNothing) {
  struct Case {
    const char* what;
    std::function<bool()> make;
    const char* message;  // none: any
  };
  const std::string unreadable = SettingsText(kSavedLines);
  std::vector<Case> cases = {
      {"a FIFO", [] { return mkfifo("set.dat", 0666) == 0; }, "set.dat is not a regular file"},
      {"a socket", [] { return MakeSocket("set.dat"); }, "set.dat is not a regular file"},
      {"a link to /dev/zero", [] { return LinkToCharDevice("set.dat", "zero", 5); }, "set.dat is not a regular file"},
      {"a link to /dev/null", [] { return LinkToCharDevice("set.dat", "null", 3); }, "set.dat is not a regular file"},
  };
  // Root opens any regular file.
  if (geteuid() != 0)
    cases.push_back({"no read permission",
                     [&] {
                       WriteFile("set.dat", unreadable);
                       return chmod("set.dat", 0) == 0;
                     },
                     nullptr});
  // A start that waits on the FIFO would hang here: end the test instead.
  alarm(60);
  const auto disarm = qScopeGuard([] { alarm(0); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartInNewFolder();
    ASSERT_TRUE(c.make()) << std::strerror(errno);
    const std::string before = Listing();
    Start(false);
    ASSERT_EQ(boxes.errors().size(), 1u);
    if (c.message) {
      EXPECT_EQ(boxes.errors()[0].text, QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(boxes.errors()[0].text.isEmpty());
    EXPECT_EQ(boxes.errors()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(Listing(), before) << "no defaults, no copy";
    EXPECT_FALSE(SettingsFileIsOpen());
    ExpectSameSettings(Settings, NoFile());
    ExpectWorkingLayout();

    Click(win->cmdRuc);
    ASSERT_EQ(boxes.errors().size(), 2u);
    EXPECT_EQ(boxes.errors()[1].text, boxes.errors()[0].text);
    EXPECT_EQ(Listing(), before);
    boxes.clear();
  }
}

// The bad file is kept as a copy, but the file of defaults cannot be written over it: the error
// shows once and activation goes on as after a normal one. It ended there, in mode 0 with every
// group enabled and the editors at their layout values, and a manual slider drove the lamp in
// automatic mode.
TEST_F(Activation, DefaultsThatCannotBeWrittenShowTheErrorAndActivationGoesOn) {
  struct Case {
    const char* what;
    bool fullDisk;  // else a read-only set.dat in a writable folder
    int error;
  };
  const std::string bad = SettingsText(Bad16Lines());
  for (const Case& c :
       {Case{"a read-only bad file", false, EACCES}, Case{"a disk full after the copy", true, ENOSPC}}) {
    SCOPED_TRACE(c.what);
    RestartInNewFolder();
    auto activate = [&] {
      WriteFile("set.dat", bad);
      if (!c.fullDisk) {
        EXPECT_EQ(chmod("set.dat", 0444), 0);
      }
      Start(false);
      EXPECT_EQ(boxes.errors().size(), 1u);
      if (!boxes.errors().empty()) {
        EXPECT_EQ(boxes.errors()[0].text, QString::fromUtf8(std::strerror(c.error)));
        EXPECT_EQ(boxes.errors()[0].icon, QMessageBox::Critical);
      }
      ExpectSameSettings(Settings, Bad16());
      ExpectWorkingLayout();
      EXPECT_FALSE(SettingsFileIsOpen());
      EXPECT_EQ(ReadFile("set.dat"), bad) << "nothing written over the bad file";
      EXPECT_EQ(ReadFile("set.dat.bad"), bad);
      EXPECT_EQ(DirEntries(), QStringList({"set.dat", "set.dat.bad"})) << "no temporary left";
      return ::testing::Test::HasFailure() ? 1 : 0;
    };
    if (!c.fullDisk) {
      activate();
      // The next start fails the same way and keeps no second copy of the same file.
      boxes.clear();
      Restart();
      Start(false);
      EXPECT_EQ(boxes.errors().size(), 1u);
      EXPECT_EQ(Mode, 1);
      EXPECT_EQ(DirEntries(), QStringList({"set.dat", "set.dat.bad"}));
      EXPECT_EQ(ReadFile("set.dat"), bad);
      boxes.clear();
      continue;
    }
    // Room for the folder, the bad file and its copy, and for no other file. The last case: a skip
    // ends the test.
    std::string whyNot;
    const std::optional<int> rc = RunOnOwnFileSystem(folder->path(), "size=1m,nr_inodes=3", activate, whyNot);
    if (!rc) GTEST_SKIP() << "no file system of its own for the full disk: " << whyNot;
    EXPECT_EQ(*rc, 0) << "the failures above come from the panel's process";
  }
}

// Kept copies are never replaced, whatever holds their names: the bad file goes to the first
// free one, and the defaults are written.
TEST_F(Activation, KeptCopiesAreNeverReplaced) {
  const std::string bad = SettingsText(With(kSavedLines, {{20, "x"}}));
  WriteFile("set.dat", bad);
  ASSERT_TRUE(QDir().mkpath("set.dat.bad/inside"));
  WriteFile("set.dat.bad.1", "an older copy\r\n");
  Start(false);
  EXPECT_TRUE(boxes.errors().empty());
  EXPECT_EQ(ReadFile("set.dat"), DefaultSettingsFileBytes());
  EXPECT_TRUE(QFileInfo("set.dat.bad/inside").isDir());
  EXPECT_EQ(ReadFile("set.dat.bad.1"), "an older copy\r\n");
  EXPECT_EQ(ReadFile("set.dat.bad.2"), bad);
  EXPECT_EQ(DirEntries(), QStringList({"set.dat", "set.dat.bad", "set.dat.bad.1", "set.dat.bad.2"}));
  EXPECT_EQ(Mode, 1);
}

// A bad file in a folder that refuses new files (read-only to the user) cannot be kept as a
// copy: it stays untouched, its error shows once, and activation goes on as for a file that
// cannot be opened. It stopped half-way here, in mode 0 with no editor loaded. A link into such
// a folder gets its copy beside the link and the defaults written into the file in place.
TEST_F(Activation, BadFileInAReadOnlyFolder) {
  struct Case {
    const char* what;
    bool throughLink;
  };
  const std::string bad = SettingsText(Bad16Lines());
  for (const Case& c : {Case{"in the folder", false}, Case{"through a link into it", true}}) {
    SCOPED_TRACE(c.what);
    RestartInNewFolder();
    if (c.throughLink) {
      ASSERT_EQ(mkdir("shared", 0755), 0);
      WriteFile("shared/settings", bad);
      ASSERT_EQ(chmod("shared/settings", 0666), 0);
      ASSERT_EQ(chmod("shared", 0555), 0);
      ASSERT_EQ(symlink("shared/settings", "set.dat"), 0);
      ASSERT_EQ(chmod(".", 0777), 0);
    } else {
      WriteFile("set.dat", bad);
      ASSERT_EQ(chmod("set.dat", 0666), 0);
      ASSERT_EQ(chmod(".", 0555), 0);
    }
    const std::string before = Listing();
    // Root writes into any folder: the panel runs as an ordinary user.
    const int rc = RunUnprivileged([&] {
      Start(false);
      ExpectSameSettings(Settings, Bad16());
      ExpectWorkingLayout();
      EXPECT_FALSE(SettingsFileIsOpen());
      if (c.throughLink) {
        EXPECT_TRUE(boxes.errors().empty());
      } else {
        EXPECT_EQ(boxes.errors().size(), 1u);
        if (!boxes.errors().empty()) {
          EXPECT_EQ(boxes.errors()[0].text, QString::fromUtf8(std::strerror(EACCES)));
        }
      }
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(rc, 0) << "the failures above come from the panel's process";
    ASSERT_EQ(chmod(".", 0755), 0);
    if (c.throughLink) {
      EXPECT_EQ(ReadFile("shared/settings"), DefaultSettingsFileBytes());
      EXPECT_EQ(ReadFile("set.dat.bad"), bad);
      EXPECT_EQ(Listing(), "set.dat:link>shared/settings set.dat.bad:file shared:dir ");
      EXPECT_EQ(Listing("shared"), "settings:file ");
      ASSERT_EQ(chmod("shared", 0755), 0);
    } else {
      EXPECT_EQ(ReadFile("set.dat"), bad);
      EXPECT_EQ(Listing(), before);
    }
  }
}

// With the device attached, activation sends nothing that reaches it (none is linked yet); the
// first report is the link's, in automatic mode.
TEST_F(Activation, DeviceAttachedFirstReportIsTheLinks) {
  WriteFile("set.dat", SettingsText(kSavedLines));
  Create(true);
  win->show();
  EXPECT_TRUE(Reports().empty()) << "activation ran before the first device pass";
  Settle();
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Mode, 1);
  EXPECT_EQ(reports[0].ZadMax, 30) << "the saved maximum delay";
  EXPECT_EQ(win->StatusBar->panelText(1), QStringLiteral(" Устройство подключено"));
}

// A device linked before activation (its first pass ran early) stays linked and gets the state
// that activation loaded.
TEST_F(Activation, DeviceLinkedBeforeActivationStaysLinked) {
  WriteFile("set.dat", SettingsText(kSavedLines));
  Create(true);
  Settle();  // the first device pass, before the window is shown
  ASSERT_NE(win->linkedDevice(), nullptr);
  const auto early = Reports();
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].ZadMax, 0) << "the link's report carries the zero settings of before activation";

  win->show();
  Settle();
  EXPECT_NE(win->linkedDevice(), nullptr);
  EXPECT_EQ(win->StatusBar->panelText(1), QStringLiteral(" Устройство подключено"));
  EXPECT_TRUE(win->LED1->status());
  const auto reports = Reports();
  ASSERT_GT(reports.size(), 1u);
  const auto& last = reports.back();
  EXPECT_EQ(last.Mode, 1);
  EXPECT_EQ(last.FonR, 50) << "FonR as loaded";
  EXPECT_EQ(last.ZadMax, 30) << "ZadMax as loaded";
  EXPECT_EQ(last.ZadMin, 3) << "ZadMin as loaded";
  EXPECT_EQ(last.ZatHi, 500 >> 8);
  EXPECT_EQ(last.ZatLo, 500 & 0xFF);
  // The link still works: an input report reaches the panel.
  sim->feed(device, {9, 8, 7, 6, 4, 2, 10, 0});
  Settle(100);
  EXPECT_EQ(win->StatusBar->panelText(0), QStringLiteral(" Версия ПО МК: 2.10"));
}

}  // namespace
