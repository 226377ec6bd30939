// Start-up and shut-down of the main window: the sound layer's version check, its start and the
// recording, the box of a failed start, closing with and without the device, and every way the
// program can end running that closing once.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DeviceReports.h"
#include "PanelHarness.h"
#include "PanelState.h"
#include "application/CloseRequests.h"
#include "hid/HidDeviceController.h"

using namespace velmora_test;

namespace {

class StartStop : public PanelHarness {
 protected:
  // The closing ran once, as "Выход" runs it, after a request that came when writesBefore reports
  // had gone out: one more, in automatic mode; the device released, the sound layer freed, and the
  // window never on the screen.
  void ExpectClosedOnceAfter(std::size_t writesBefore) {
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(win->windowHandle() && win->windowHandle()->isVisible()) << "the window came on the screen";
    const std::vector<ControlReport> reports = Reports();
    ASSERT_EQ(reports.size(), writesBefore + 1) << "not exactly one report after the request";
    EXPECT_EQ(reports.back().Mode, 1);
    EXPECT_EQ(Mode, ModeAuto);
    EXPECT_EQ(win->linkedDevice(), nullptr);
    EXPECT_EQ(sim->openHandles(device), 0);
    EXPECT_EQ(sound->count("Free"), 1);
  }
};

// The system's requests to close, as the panel gets them.
struct SystemCloseRequest {
  const char* name;
  std::function<void()> send;
};
const SystemCloseRequest systemCloseRequests[] = {
    {"SIGTERM", [] { std::raise(SIGTERM); }},
    {"SIGINT", [] { std::raise(SIGINT); }},
    {"SIGHUP", [] { std::raise(SIGHUP); }},
    {"session manager's quit",
     [] {
       QEvent quit(QEvent::Quit);
       QCoreApplication::sendEvent(qApp, &quit);
     }},
};

// A run started with a signal ignored (nohup) would rightly keep it ignored, and a case that
// sends it would wait forever; the panel's handlers are not in place yet in this process.
void HearSigintAndSighup() {
  for (int sig : {SIGINT, SIGHUP}) {
    struct sigaction now = {};
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) std::signal(sig, SIG_DFL);
  }
}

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
  HearSigintAndSighup();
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

    CloseRequests requests;
    const int rc = RunPanel(*win, requests);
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

// A close request while a box is open, whichever box and at whatever moment: the box ends, the
// closing runs once as "Выход" runs it, no box opens after it, the window never shows again, and
// the program ends with exit code 0 without anyone clicking OK. The boxes: the sound layer's
// start-up box (inside the window's creation, before any loop runs), the activation's error box
// (inside the window's first show) and the application's error message (inside the loop).
TEST_F(StartStop, CloseRequestInsideABoxEndsTheProgram) {
  HearSigintAndSighup();
  enum class Box { StartUp, Activation, ErrorMessage };
  for (Box kind : {Box::StartUp, Box::Activation, Box::ErrorMessage}) {
    for (const SystemCloseRequest& r : systemCloseRequests) {
      SCOPED_TRACE(std::string(kind == Box::StartUp      ? "start-up box"
                               : kind == Box::Activation ? "activation box"
                                                         : "error message") +
                   ", " + r.name);
      RestartInNewFolder();
      if (kind == Box::StartUp) sound->initResult = false;
      // A FIFO stops activation with an error; a folder named set.dat fails "Сохранить".
      if (kind == Box::Activation) {
        ASSERT_EQ(::mkfifo("set.dat", 0600), 0);
      } else if (kind == Box::ErrorMessage) {
        ASSERT_TRUE(QDir().mkdir("set.dat"));
      }

      // What an earlier case left queued (the Quit that follows a closed last window) is no
      // request to this one.
      Settle();
      CloseRequests closeRequests;
      std::size_t writesBefore = 0;
      int boxesOpened = 0;
      boxes.whileShown = [&](const MessageBoxCall&) {
        ++boxesOpened;
        Settle(50);  // the box's loop runs what is queued: the first device pass links the device
        writesBefore = sim->writes().size();
        r.send();
        EXPECT_TRUE(waitUntil([&] { return closeRequests.requested(); }, 5000));
      };
      Create(true);
      // Against a hang: a program that did not end is ended here, and that fails the case.
      QTimer hang;
      hang.setSingleShot(true);
      QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(2); });
      hang.start(10000);
      if (kind == Box::ErrorMessage) QTimer::singleShot(30, win.get(), [this] { Click(win->cmdSave); });

      const int rc = RunPanel(*win, closeRequests);
      Settle(50);

      EXPECT_EQ(rc, 0);
      EXPECT_EQ(boxesOpened, 1);
      EXPECT_EQ(boxes.shown().size() + boxes.errors().size(), 1u);
      ExpectClosedOnceAfter(writesBefore);
      boxes.whileShown = nullptr;
      boxes.clear();
    }
  }
}

// The start-up box of the table above, a real one that nobody clicks. No handler is set while
// the window is made, so nothing ends a loop: only the request, by ending the boxes, can end this
// one. The closing then runs once as it does there.
TEST_F(StartStop, CloseRequestEndsTheRealStartUpBox) {
  HearSigintAndSighup();
  RealMessageBoxes real;  // and no Show(): nothing clicks OK
  for (const SystemCloseRequest& r : systemCloseRequests) {
    SCOPED_TRACE(r.name);
    RestartInNewFolder();
    sound->initResult = false;
    Settle();
    // An earlier case may have ended the application's loop while none ran (a Quit left queued,
    // a request before the loop): until that loop runs again, every loop returns at once, a
    // box's too.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    CloseRequests closeRequests;
    QPointer<QMessageBox> box;
    QString boxText;
    int boxesOpened = 0, leftStanding = 0;
    std::size_t writesBefore = 0;
    // Against a hang: a box the request did not end is closed here, and that fails the case.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      if (!box) return;
      ++leftStanding;
      box->done(QMessageBox::Ok);
    });
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!open || open == box) return;
      if (++boxesOpened > 1) {
        open->done(QMessageBox::Ok);
        return;
      }
      box = open;
      boxText = open->text();
      poll.stop();
      Settle(50);  // the box's loop runs what is queued: the first device pass links the device
      writesBefore = sim->writes().size();
      r.send();
      rescue.start(5000);
      poll.start();  // to see a box that opens after the request
    });
    poll.start();
    Create(true);
    // Against a hang: a program that did not end is ended here, and that fails the case.
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    hang.start(10000);

    const int rc = RunPanel(*win, closeRequests);
    Settle(50);
    poll.stop();

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxesOpened, 1);
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("Не возможна инициализация BASS!"))) << boxText.toStdString();
    EXPECT_EQ(leftStanding, 0) << "the box did not end with the request";
    ExpectClosedOnceAfter(writesBefore);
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
    static CloseRequests* requests = new CloseRequests;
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
    RunPanel(*w, *requests);
    std::fprintf(stderr, "returned\n");
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(1), "^end reports=1 mode=1 handles=0 linked=0 free=1\n$");
}

// A signal that lands as soon as the handlers are in, before anything reads the pipe, is a
// request all the same. One that comes while no CloseRequests lives is swallowed: it is no
// request to the next one, which still hears what comes after it. The handlers go in once per
// process, so this runs in a child whose first CloseRequests is the one looked at.
TEST(StartStopSignals, ASignalAsTheHandlersGoInIsARequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [] {
    SetCloseHandlersInstalledHook([] { std::raise(SIGTERM); });
    bool first = false;
    {
      CloseRequests requests;
      SetCloseHandlersInstalledHook({});
      first = waitUntil([&] { return requests.requested(); }, 5000);
    }
    std::raise(SIGTERM);
    CloseRequests next;
    runFor(50);
    const bool stale = next.requested();
    std::raise(SIGTERM);
    const bool later = waitUntil([&] { return next.requested(); }, 5000);
    std::fprintf(stderr, "first=%d stale=%d later=%d\n", int(first), int(stale), int(later));
    std::fflush(stderr);
    std::_Exit(0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "^first=1 stale=0 later=1\n$");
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
