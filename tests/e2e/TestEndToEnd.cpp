// The whole panel as a user meets it, with the simulated HID bus and the real sound path: the
// recording layer over the private PulseAudio server that ctest starts, whose default source
// hears what is played into its sink "tone".
#include <sys/stat.h>

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DeviceReports.h"
#include "PanelHarness.h"
#include "PanelState.h"
#include "SettingsFiles.h"

using namespace velmora_test;

namespace {

// Red band 250..350 Hz; the other bands well away from it; poll delay 20 ms. The red level keeps
// a loud tone's red output below 255, where the output byte would wrap.
std::vector<std::string> ToneLines(int sleepMs = 20) {
  return {"0",    "0",    "0",     "0",   "0",  "0",  "0",  "0",  "39",  "5",   "1",    "50",   std::to_string(sleepMs),
          "5",    "255",  "2",     "0",   "60", "80", "80", "80", "250", "350", "1500", "3000", "540",
          "1500", "3000", "10000", "1000"};
}

// A tone played into the server's sink for as long as it lives.
class Tone {
 public:
  explicit Tone(int hz) {
    std::string out;
    if (RunProgram({"pactl", "load-module", "module-sine", "sink=tone", "frequency=" + std::to_string(hz)}, &out) == 0)
      module_ = std::atoi(out.c_str());
    EXPECT_GT(module_, 0) << "the tone could not be played";
  }
  ~Tone() {
    if (module_ > 0) RunProgram({"pactl", "unload-module", std::to_string(module_)});
  }

 private:
  int module_ = -1;
};

time_t MTimeNs(const char* name) {
  struct stat st {};
  if (stat(name, &st) != 0) return -1;
  return st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec;
}

class EndToEnd : public PanelHarness {
 protected:
  bool RealSound() const override { return true; }
  void SetUp() override {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "run through ctest: its fixture starts the sound server";
    PanelHarness::SetUp();
  }
};

TEST_F(EndToEnd, StartWithTheDeviceAttached) {
  WriteFile("set.dat", SettingsText(ToneLines()));
  Start(true);
  EXPECT_NE(RecordHandle, 0u) << "recording from the default source";
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Mode, 1);
  EXPECT_EQ(reports[0].ZadMax, 39);
  EXPECT_EQ(win->StatusBar->panelText(1), QStringLiteral(" Устройство подключено"));
  EXPECT_TRUE(win->LED1->status());
  EXPECT_EQ(win->cmdAvt->fontColor(), clRed);
}

// Colour music driven by a recorded 300 Hz tone; the device unplugged and plugged back under it.
TEST_F(EndToEnd, ColourMusicFollowsAToneAndSurvivesUnplugging) {
  WriteFile("set.dat", SettingsText(ToneLines()));
  Start(true);
  Click(win->cmdCmu);
  ASSERT_EQ(Mode, 3);
  Tone tone(300);

  ASSERT_TRUE(waitUntil([&] { return LastReport().ColorR > 100; })) << "red output " << int(LastReport().ColorR);
  const ControlReport rising = LastReport();
  EXPECT_EQ(rising.Mode, 3);
  EXPECT_GT(rising.ColorR, rising.ColorG) << "green";
  EXPECT_GT(rising.ColorR, rising.ColorY) << "yellow";
  EXPECT_GT(rising.ColorR, rising.ColorB) << "blue";
  EXPECT_GT(win->BarL8->position(), 0) << "the 400 Гц bar holds 300 Hz";
  EXPECT_EQ(win->TimerRender->interval(), 20);

  // One report per tick, a tick per poll delay: never more reports than the time allows (plus
  // the edges), and they keep coming. How many a loaded machine gets done is no fault of the
  // panel's: the tick's cost is the benchmark's to measure.
  const std::size_t before = Reports().size();
  QElapsedTimer clock;
  clock.start();
  runFor(1000);
  const std::size_t ticks = Reports().size() - before;
  const double elapsed = clock.elapsed();
  std::printf("reports in %.0f ms at a 20 ms poll delay: %zu\n", elapsed, ticks);
  EXPECT_LE(double(ticks), elapsed / 20.0 + 2.0);
  ASSERT_TRUE(waitUntil([&] { return Reports().size() > before + ticks; })) << "the reports stopped";

  // Unplugged in the middle of the run: no crash, the no-device status, nothing more written.
  sim->detach(device);
  ASSERT_TRUE(waitUntil([&] { return win->linkedDevice() == nullptr; }));
  Settle(100);
  EXPECT_EQ(win->StatusBar->panelText(1), QStringLiteral(" Не найдено HID устройство"));
  EXPECT_FALSE(win->LED1->status());
  EXPECT_EQ(win->lblPRD->text(), QString());
  EXPECT_EQ(sim->openHandles(device), 0);
  const std::size_t afterUnplug = sim->writes().size();
  Settle(200);
  EXPECT_EQ(sim->writes().size(), afterUnplug) << "ticks go on, but nothing is written without a device";
  EXPECT_TRUE(win->TimerRender->isActive());

  // Plugged back: linked again, automatic mode, the state sent.
  sim->clearWrites();
  const std::string again = sim->attach(SimHid::ColourMusicDevice());
  EXPECT_EQ(again, device);
  ASSERT_TRUE(waitUntil([&] { return win->linkedDevice() != nullptr; }));
  Settle(100);
  EXPECT_EQ(Mode, 1);
  EXPECT_EQ(win->StatusBar->panelText(1), QStringLiteral(" Устройство подключено"));
  EXPECT_TRUE(win->LED1->status());
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().front().Mode, 1);
  const std::size_t relinked = Reports().size();
  Settle(200);
  EXPECT_EQ(Reports().size(), relinked) << "the ticks that go on in automatic mode send nothing";
}

// "Выход": one last report in automatic mode, the device handed back, "set.dat" untouched.
TEST_F(EndToEnd, ExitSendsAutomaticModeAndReleasesTheDevice) {
  WriteFile("set.dat", SettingsText(ToneLines()));
  const time_t mtime = MTimeNs("set.dat");
  Start(true);
  Click(win->cmdCmu);
  Tone tone(300);
  ASSERT_TRUE(waitUntil([&] { return Reports().size() > 5; }));
  sim->clearWrites();
  Click(win->cmdExit);
  Settle(50);
  EXPECT_FALSE(win->isVisible());
  const auto reports = Reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().Mode, 1);
  EXPECT_EQ(win->linkedDevice(), nullptr);
  EXPECT_EQ(sim->openHandles(device), 0);
  const std::size_t atExit = sim->writes().size();
  Settle(200);
  EXPECT_EQ(sim->writes().size(), atExit) << "nothing after the last report";
  EXPECT_EQ(ReadFile("set.dat"), SettingsText(ToneLines()));
  EXPECT_EQ(MTimeNs("set.dat"), mtime);
}

// Runs of one user: first without a device and without "set.dat", saving what was set; then
// with the device, which gets the saved values; then with a damaged file.
TEST_F(EndToEnd, SessionsSavedFileAndDamagedFile) {
  Start(false);
  EXPECT_EQ(Mode, 1);
  EXPECT_FALSE(QFile::exists("set.dat"));
  win->spMax->setValue(50);
  Click(win->cmdCmu);
  win->tbKind->setValue(60);
  win->seMaxR->setValue(700);
  Click(win->cmdSave);
  Click(win->cmdExit);
  ASSERT_TRUE(QFile::exists("set.dat"));
  const std::string saved = ReadFile("set.dat");

  Restart();
  Start(true);
  EXPECT_EQ(Settings.ZadMax, 50);
  EXPECT_EQ(Settings.Kind, 60);
  EXPECT_EQ(double(Settings.FreqMaxR), 700.0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].ZadMax, 50);
  Click(win->cmdExit);
  EXPECT_EQ(ReadFile("set.dat"), saved) << "closing never saves";

  QList<QByteArray> lines = QByteArray::fromStdString(saved).split('\n');
  ASSERT_EQ(lines[11], "60\r");  // Kind
  lines[11] = "6O\r";
  const std::string damaged = lines.join('\n').toStdString();
  WriteFile("set.dat", damaged);
  Restart();
  Start(true);
  EXPECT_EQ(Settings.ZadMax, 50) << "the lines before the bad one";
  EXPECT_EQ(ReadFile("set.dat.bad"), damaged);
  Click(win->cmdRuc);
  EXPECT_EQ(Settings.ZadMax, 39) << "the defaults, read at the next entry into a mode that reads";
  EXPECT_TRUE(boxes.errors().empty());
}

}  // namespace
