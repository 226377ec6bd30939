// Start-up and shut-down of the main window: the sound layer's version check, its start and the
// recording, the box of a failed start, closing with and without the device, and every way the
// program can end running that closing once.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "PanelHarness.h"
#include "hid/HidDeviceController.h"

using namespace velmora_test;

namespace {

class StartStop : public PanelHarness {};

TEST_F(StartStop, StartsTheLayerAndRecordsForAnyMinorVersion) {
  for (std::uint32_t version : {0x02040000u, 0x02041234u, 0x0204FFFFu}) {
    SCOPED_TRACE(version);
    Restart();
    sound->version = version;
    sound->recordHandle = 0x5A5A;
    Start(false);
    EXPECT_EQ(sound->calls,
              (std::vector<QString>{"GetVersion", "Init(-1,22050)", "RecordInit(-1)", "RecordStart(22050,1,0)"}));
    EXPECT_EQ(RecordHandle, 0x5A5Au);
    EXPECT_TRUE(boxes.shown().empty());
  }
}

// The layer does not start: its box, owned by the window, no icon, the code on a second line; the
// panel then runs without sound, and closing still frees the layer. The device pass posted at
// start-up runs inside the box's own loop.
TEST_F(StartStop, FailedStartShowsTheCodeAndRunsWithoutSound) {
  for (int code : {int(SoundErrorServer), int(SoundErrorAlready), -1}) {
    SCOPED_TRACE(code);
    Restart();
    sound->initResult = false;
    sound->initError = code;
    std::size_t reportsDuringBox = 0;
    boxes.whileShown = [&](const MessageBoxCall&) {
      Settle(50);
      reportsDuringBox = Reports().size();
    };
    Create(true);

    ASSERT_EQ(boxes.shown().size(), 1u);
    const ShownBox box = boxes.shown()[0];
    EXPECT_EQ(box.text,
              QStringLiteral("Не возможна инициализация BASS!\r\n(Код ошибки: ") + QString::number(code) + ")");
    EXPECT_EQ(box.owner, win.get());
    EXPECT_EQ(box.icon, MessageIcon::None);
    EXPECT_EQ(sound->calls, (std::vector<QString>{"GetVersion", "Init(-1,22050)"}));
    EXPECT_EQ(RecordHandle, 0u);
    ASSERT_EQ(reportsDuringBox, 1u);  // linked inside the box: automatic mode, all settings zero
    EXPECT_EQ(Written()[0], (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));

    win->show();
    Settle();
    EXPECT_TRUE(win->isVisible());
    EXPECT_NE(win->linkedDevice(), nullptr);
    win->close();
    EXPECT_EQ(sound->count("Free"), 1);
    boxes.whileShown = nullptr;
    boxes.clear();
  }
}

// Closing, by the exit button or by a close request from the system: automatic mode, exactly
// one report with a device, its release, the layer freed; "set.dat" neither written nor touched.
TEST_F(StartStop, ClosingWithTheDevice) {
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "Выход" : "close request");
    Restart();
    QFile::remove("set.dat");
    Start(true);
    ASSERT_NE(win->linkedDevice(), nullptr);
    ASSERT_EQ(sim->openHandles(device), 2);  // reader and writer
    Mode = ModeCmu;
    Settings.ColorR = 7;
    Settings.ZadMax = 40;
    sim->clearWrites();

    if (byButton)
      QTest::mouseClick(win->cmdExit, Qt::LeftButton, Qt::NoModifier, win->cmdExit->rect().center());
    else
      win->close();
    Settle();

    EXPECT_FALSE(win->isVisible());
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].Mode, 1);
    EXPECT_EQ(Reports()[0].ColorR, 7);
    EXPECT_EQ(Reports()[0].ZadMax, 40);
    EXPECT_EQ(Mode, ModeAuto);
    EXPECT_EQ(win->linkedDevice(), nullptr);
    EXPECT_EQ(sim->openHandles(device), 0);
    EXPECT_EQ(sound->calls.back(), "Free");
    EXPECT_EQ(sound->count("Free"), 1);
    EXPECT_FALSE(QFileInfo::exists("set.dat"));
  }
}

TEST_F(StartStop, ClosingWithoutADeviceSendsNothing) {
  std::string saved;
  for (int i = 0; i < 30; ++i) saved += "1\r\n";
  WriteFile("set.dat", saved);
  const QDateTime stamp = QFileInfo("set.dat").lastModified();
  Start(false);
  win->close();
  Settle();
  EXPECT_TRUE(sim->writes().empty());
  EXPECT_EQ(Mode, ModeAuto);
  EXPECT_EQ(sound->count("Free"), 1);
  EXPECT_EQ(ReadFile("set.dat"), saved);
  EXPECT_EQ(QFileInfo("set.dat").lastModified(), stamp);
  EXPECT_TRUE(boxes.shown().empty());
}

// However the event loop ends, the closing runs once and as "Выход" runs it: a close request of
// the system (the three signals; the session manager's quit, which reaches the application as
// its Quit event), the loop ended under the window (QCoreApplication::exit), a signal while a
// modal box runs its own loop, and "Выход" itself. A signal during the closing, and one after it,
// add nothing and do not end the process.
TEST_F(StartStop, EveryEndOfTheLoopClosesOnce) {
  // A run started with a signal ignored (nohup) would rightly keep it ignored, and the case
  // would wait forever; the panel's handlers are not in place yet in this process.
  for (int sig : {SIGINT, SIGHUP}) {
    struct sigaction now = {};
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) std::signal(sig, SIG_DFL);
  }
  struct Case {
    const char* name;
    std::function<void(TfrmMain&)> end;
  };
  const Case cases[] = {
      {"SIGTERM", [](TfrmMain&) { std::raise(SIGTERM); }},
      {"SIGINT", [](TfrmMain&) { std::raise(SIGINT); }},
      {"SIGHUP", [](TfrmMain&) { std::raise(SIGHUP); }},
      {"session manager's quit",
       [](TfrmMain&) {
         QEvent quit(QEvent::Quit);
         QCoreApplication::sendEvent(qApp, &quit);
       }},
      {"QCoreApplication::exit", [](TfrmMain&) { QCoreApplication::exit(0); }},
      {"SIGTERM with a modal box open",
       [](TfrmMain&) {
         QTimer::singleShot(30, [] { std::raise(SIGTERM); });
         // Without an owner, as the application's error box has when no window is active: the
         // window's closing does not end it.
         QDialog box;
         // Against a hang: a box the request did not end is closed here, and that fails the case.
         QTimer::singleShot(5000, &box, [&box] { box.done(2); });
         EXPECT_NE(box.exec(), 2);
       }},
      {"Выход",
       [](TfrmMain& w) { QTest::mouseClick(w.cmdExit, Qt::LeftButton, Qt::NoModifier, w.cmdExit->rect().center()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Start(true);
    ASSERT_NE(win->linkedDevice(), nullptr);
    Mode = ModeCmu;
    Settings.ColorR = 9;
    sim->clearWrites();
    int writesDuringClosing = 0;
    sim->duringWrite = [&](const std::string&) {
      ++writesDuringClosing;
      std::raise(SIGTERM);
    };
    QTimer::singleShot(30, win.get(), [&] { c.end(*win); });

    const int rc = RunPanel(*win);
    std::raise(SIGTERM);
    Settle(50);

    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(writesDuringClosing, 1);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].Mode, 1);
    EXPECT_EQ(Reports()[0].ColorR, 9);
    EXPECT_EQ(Mode, ModeAuto);
    EXPECT_EQ(win->linkedDevice(), nullptr);
    EXPECT_EQ(sim->openHandles(device), 0);
    EXPECT_EQ(sound->count("Free"), 1);
    sim->duringWrite = nullptr;
  }
}

// The process ends under the event loop, as Qt's X11 platform ends it (exit(1) on the UI thread)
// when the display connection breaks: no window closes, but the closing still runs, once, before
// the end. What the simulated device got is only visible inside the child, which says it last.
TEST(StartStopExit, ProcessEndingUnderTheLoopStillCloses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [] {
    ResetPanelState();
    static FakeSoundLayer* sound = UseFakeSound();
    static SimHid* sim = new SimHid;
    static const std::string device = sim->attach(SimHid::ColourMusicDevice(), false);
    static TfrmMain* w = new TfrmMain;
    // Registered before the panel's own, so it runs after it.
    std::atexit([] {
      const auto reports = sim->writesTo(device);
      std::fprintf(stderr, "end reports=%zu mode=%d handles=%d linked=%d free=%d\n", reports.size(),
                   reports.empty() ? -1 : AsControlReport(reports.back()).Mode, sim->openHandles(device),
                   int(w->linkedDevice() != nullptr), sound->count("Free"));
    });
    QTimer::singleShot(50, [] {
      Mode = ModeCmu;
      sim->clearWrites();
      std::exit(1);
    });
    RunPanel(*w);
    std::fprintf(stderr, "returned\n");
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(1), "^end reports=1 mode=1 handles=0 linked=0 free=1\n$");
}

// A layer of another version: the box without owner, with the error icon; then the process ends
// with exit code 1 at once, having read nothing and freed nothing. A device attached meanwhile is
// linked inside the box and gets one report (automatic mode, zero settings) before the end.
TEST(StartStopVersion, WrongVersionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (std::uint32_t version : {0x02030000u, 0x02050000u, 0x0204u, 0x12040000u}) {
    SCOPED_TRACE(version);
    auto child = [version] {
      ResetPanelState();
      FakeSoundLayer* sound = UseFakeSound();
      sound->version = version;
      SimHid sim;
      const std::string device = sim.attach(SimHid::ColourMusicDevice(), false);
      SetMessageBoxHook([&](const MessageBoxCall& c) {
        runFor(50);
        const auto reports = sim.writesTo(device);
        std::fprintf(stderr, "box owner=%d icon=%d reports=%zu mode=%d calls=%zu text=%s\n", c.owner != nullptr,
                     int(c.icon), reports.size(), reports.empty() ? -1 : AsControlReport(reports[0]).Mode,
                     sound->calls.size(), c.text.toUtf8().constData());
      });
      TfrmMain w;
      std::fprintf(stderr, "still running\n");
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(1),
                "box owner=0 icon=1 reports=1 mode=1 calls=1 text=Загружена некорректная версия BASS.DLL!\n");
  }
}

}  // namespace

namespace {

// The real box behind the seam: OK alone, the icon asked for, no title of its own (the platform
// shows the application's name), its owner as parent; the two lines of the start error.
TEST(MessageBoxTest, RealBox) {
  DialogSizeWarningFilter platformWarning;
  SetMessageBoxHook({});
  QWidget owner;
  struct Seen {
    QMessageBox::Icon icon;
    QString title, text;
    QWidget* parent;
    QList<QAbstractButton*> buttons;
    QMessageBox::StandardButton ok;
  };
  for (MessageIcon icon : {MessageIcon::Error, MessageIcon::None}) {
    std::vector<Seen> seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seen.push_back({box->icon(), box->windowTitle(), box->text(), box->parentWidget(), box->buttons(),
                        box->standardButton(box->buttons().value(0))});
        box->done(QMessageBox::Ok);
      }
    });
    poll.start();
    ShowMessageBox(icon == MessageIcon::None ? &owner : nullptr,
                   QStringLiteral("Не возможна инициализация BASS!\r\n(Код ошибки: 1)"), icon);
    poll.stop();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].icon, icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    EXPECT_EQ(seen[0].title, QString());
    EXPECT_EQ(seen[0].text, QStringLiteral("Не возможна инициализация BASS!\r\n(Код ошибки: 1)"));
    EXPECT_EQ(seen[0].parent, icon == MessageIcon::None ? &owner : nullptr);
    EXPECT_EQ(seen[0].buttons.size(), 1);
    EXPECT_EQ(seen[0].ok, QMessageBox::Ok);
  }
  InstallSoundDefaults();
}

}  // namespace
