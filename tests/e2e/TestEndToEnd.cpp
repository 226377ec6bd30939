// The whole panel as a user meets it, with the simulated HID bus and the real sound path: the
// recording layer over the private PulseAudio server that ctest starts, whose default source
// hears what is played into its sink "tone".
#include <sys/stat.h>

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../modes/PanelFixture.h"
#include "sound/SoundLayer.h"

using namespace velmora_test;

namespace {

// Red band 250..350 Hz; the other bands well away from it; poll delay 20 ms. The red level keeps
// a loud tone's red output below 255, where the output byte would wrap.
std::vector<std::string> ToneLines(int sleepMs = 20) {
  return {"0",  "0",  "0",  "0",  "0",   "0",   "0",    "0",    "39",   "5",
          "1",  "50", std::to_string(sleepMs), "5", "255", "2", "0", "60", "80", "80",
          "80", "250", "350", "1500", "3000", "540", "1500", "3000", "10000", "1000"};
}

// A tone played into the server's sink for as long as it lives.
class Tone {
 public:
  explicit Tone(int hz) {
    const std::string cmd = "pactl load-module module-sine sink=tone frequency=" + std::to_string(hz);
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[32] = {};
      if (std::fgets(buf, sizeof buf, p)) module_ = std::atoi(buf);
      pclose(p);
    }
    EXPECT_GT(module_, 0) << "the tone could not be played";
  }
  ~Tone() {
    if (module_ > 0) (void)!std::system(("pactl unload-module " + std::to_string(module_)).c_str());
  }

 private:
  int module_ = -1;
};

time_t MTimeNs(const char* name) {
  struct stat st{};
  if (stat(name, &st) != 0) return -1;
  return st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec;
}

class EndToEnd : public PanelFixture {
 protected:
  bool RealSound() const override { return true; }
  void SetUp() override {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "run through ctest: its fixture starts the sound server";
    PanelFixture::SetUp();
  }

  // Runs the event loop until ok() holds or ms have passed.
  bool WaitFor(const std::function<bool()>& ok, int ms) {
    QElapsedTimer t;
    t.start();
    while (!ok()) {
      if (t.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
};

TEST_F(EndToEnd, StartWithTheDeviceAttached) {
  WriteFileBytes("set.dat", SettingsText(ToneLines()));
  Start(true);
  EXPECT_NE(RecordHandle, 0u) << "recording from the default source";
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][ReportModeByte], 1);
  EXPECT_EQ(reports[0][10], 39);
  EXPECT_EQ(W().StatusBar->panelText(1), QStringLiteral(" Устройство подключено"));
  EXPECT_TRUE(W().LED1->status());
  EXPECT_EQ(W().cmdAvt->fontColor(), clRed);
}

// Colour music driven by a recorded 300 Hz tone; the device unplugged and plugged back under it.
TEST_F(EndToEnd, ColourMusicFollowsAToneAndSurvivesUnplugging) {
  WriteFileBytes("set.dat", SettingsText(ToneLines()));
  Start(true);
  Click(W().cmdCmu);
  ASSERT_EQ(Mode, 3);
  Tone tone(300);

  ASSERT_TRUE(WaitFor([&] { return LastReport()[1] > 100; }, 10000))
      << "red output " << int(LastReport()[1]);
  const auto rising = LastReport();
  EXPECT_EQ(rising[ReportModeByte], 3);
  EXPECT_GT(rising[1], rising[2]) << "green";
  EXPECT_GT(rising[1], rising[3]) << "yellow";
  EXPECT_GT(rising[1], rising[4]) << "blue";
  EXPECT_GT(W().BarL8->position(), 0) << "the 400 Гц bar holds 300 Hz";
  EXPECT_EQ(W().TimerRender->interval(), 20);

  // One report per tick, a tick per poll delay: over a second no more than 1000/20 of them
  // (plus the edges), and at least a fair share even on a loaded machine.
  const std::size_t before = Reports().size();
  QElapsedTimer second;
  second.start();
  WaitFor([] { return false; }, 1000);
  const double elapsed = second.elapsed();
  const std::size_t ticks = Reports().size() - before;
  std::printf("reports in %.0f ms at a 20 ms poll delay: %zu\n", elapsed, ticks);
  EXPECT_LE(double(ticks), elapsed / 20.0 + 2.0);
  EXPECT_GE(double(ticks), elapsed / 20.0 * 0.3);

  // Unplugged in the middle of the run: no crash, the no-device status, nothing more written.
  sim_->detach(path_);
  ASSERT_TRUE(WaitFor([&] { return W().linkedDevice() == nullptr; }, 3000));
  Settle(100);
  EXPECT_EQ(W().StatusBar->panelText(1), QStringLiteral(" Не найдено HID устройство"));
  EXPECT_FALSE(W().LED1->status());
  EXPECT_EQ(W().lblPRD->text(), QString());
  EXPECT_EQ(sim_->openHandles(path_), 0);
  const std::size_t afterUnplug = sim_->writes().size();
  Settle(200);
  EXPECT_EQ(sim_->writes().size(), afterUnplug) << "ticks go on, but nothing is written without a device";
  EXPECT_TRUE(W().TimerRender->isActive());

  // Plugged back: linked again, automatic mode, the state sent.
  sim_->clearWrites();
  const std::string again = sim_->attach(SimHid::ColourMusicDevice());
  EXPECT_EQ(again, path_);
  ASSERT_TRUE(WaitFor([&] { return W().linkedDevice() != nullptr; }, 3000));
  Settle(100);
  EXPECT_EQ(Mode, 1);
  EXPECT_EQ(W().StatusBar->panelText(1), QStringLiteral(" Устройство подключено"));
  EXPECT_TRUE(W().LED1->status());
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().front()[ReportModeByte], 1);
  const std::size_t relinked = Reports().size();
  Settle(200);
  EXPECT_EQ(Reports().size(), relinked) << "the ticks that go on in automatic mode send nothing";
}

// "Выход": one last report in automatic mode, the device handed back, "set.dat" untouched.
TEST_F(EndToEnd, ExitSendsAutomaticModeAndReleasesTheDevice) {
  WriteFileBytes("set.dat", SettingsText(ToneLines()));
  const time_t mtime = MTimeNs("set.dat");
  Start(true);
  Click(W().cmdCmu);
  Tone tone(300);
  ASSERT_TRUE(WaitFor([&] { return Reports().size() > 5; }, 5000));
  sim_->clearWrites();
  Click(W().cmdExit);
  Settle(50);
  EXPECT_FALSE(W().isVisible());
  const auto reports = Reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back()[ReportModeByte], 1);
  EXPECT_EQ(W().linkedDevice(), nullptr);
  EXPECT_EQ(sim_->openHandles(path_), 0);
  const std::size_t atExit = sim_->writes().size();
  Settle(200);
  EXPECT_EQ(sim_->writes().size(), atExit) << "nothing after the last report";
  EXPECT_EQ(ReadFileBytes("set.dat"), SettingsText(ToneLines()));
  EXPECT_EQ(MTimeNs("set.dat"), mtime);
}

// Runs of one user: first without a device and without "set.dat", saving what was set; then
// with the device, which gets the saved values; then with a damaged file.
TEST_F(EndToEnd, SessionsSavedFileAndDamagedFile) {
  Start(false);
  EXPECT_EQ(Mode, 1);
  EXPECT_FALSE(QFile::exists("set.dat"));
  W().spMax->setValue(50);
  Click(W().cmdCmu);
  W().tbKind->setValue(60);
  W().seMaxR->setValue(700);
  Click(W().cmdSave);
  Click(W().cmdExit);
  ASSERT_TRUE(QFile::exists("set.dat"));
  const QByteArray saved = ReadFileBytes("set.dat");
  win_.reset();
  sim_.reset();

  ResetPanelState();  // a new run
  Start(true);
  EXPECT_EQ(Settings.ZadMax, 50);
  EXPECT_EQ(Settings.Kind, 60);
  EXPECT_EQ(double(Settings.FreqMaxR), 700.0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0][10], 50);
  Click(W().cmdExit);
  EXPECT_EQ(ReadFileBytes("set.dat"), saved) << "closing never saves";
  win_.reset();
  sim_.reset();

  QList<QByteArray> lines = saved.split('\n');
  ASSERT_EQ(lines[11], "60\r");  // Kind
  lines[11] = "6O\r";
  const QByteArray damaged = lines.join('\n');
  WriteFileBytes("set.dat", damaged);
  ResetPanelState();
  Start(true);
  EXPECT_EQ(Settings.ZadMax, 50) << "the lines before the bad one";
  EXPECT_EQ(ReadFileBytes("set.dat.bad"), damaged);
  Click(W().cmdRuc);
  EXPECT_EQ(Settings.ZadMax, 39) << "the defaults, read at the next entry into a mode that reads";
  EXPECT_TRUE(boxes_.texts().empty());
}

}  // namespace
