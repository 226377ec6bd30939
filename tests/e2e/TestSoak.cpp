// Soak: colour-music mode at the shortest poll delay (1 ms) with a recorded tone and the device
// sending input reports without a pause. Resident memory and the thread count must stay flat
// from the end of the warm-up to the end of the run. VELMORA_SOAK_SECONDS sets the length
// (default 30) for a longer run by hand; the figures are printed either way.
#include <sys/resource.h>
#include <unistd.h>

#include <malloc.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "ChildProcess.h"
#include "PanelHarness.h"
#include "PanelState.h"
#include "SettingsFiles.h"

using namespace velmora_test;

namespace {

struct Sample {
  double wallS;
  long rssKb;
  long heapKb;  // allocated and not freed, all arenas
  int threads;
  double cpuS;
};

Sample Take(const QElapsedTimer& clock) {
  const struct mallinfo2 mi = mallinfo2();
  Sample s{clock.elapsed() / 1000.0, 0, long((mi.uordblks + mi.hblkhd) / 1024), 0, 0};
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") status >> s.rssKb;
    if (key == "Threads:") status >> s.threads;
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  s.cpuS = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  return s;
}

// CPU seconds of each thread of the process, by thread id, with its name.
std::map<int, std::pair<std::string, double>> ThreadCpu() {
  std::map<int, std::pair<std::string, double>> out;
  const long hz = sysconf(_SC_CLK_TCK);
  for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    std::ifstream stat(("/proc/self/task/" + tid + "/stat").toStdString());
    std::string line;
    std::getline(stat, line);
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stod(field);
      if (i == 15) stime = std::stod(field);
    }
    out[tid.toInt()] = {line.substr(open + 1, close - open - 1), (utime + stime) / double(hz)};
  }
  return out;
}

class Soak : public PanelHarness {
 protected:
  bool RealSound() const override { return true; }
  void SetUp() override {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "run through ctest: its fixture starts the sound server";
    PanelHarness::SetUp();
  }
};

TEST_F(Soak, ColourMusicAtOneMillisecondStaysFlat) {
  const char* env = std::getenv("VELMORA_SOAK_SECONDS");
  const int seconds = env ? std::max(10, std::atoi(env)) : 30;
  const int warmup = std::min(8, seconds / 3);

  // Poll delay 1 ms; red band around the tone.
  WriteFile("set.dat", SettingsText({"0",  "0",   "0",   "0",    "0",    "0",   "0",    "0",    "39",    "5",
                                     "1",  "50",  "1",   "5",    "255",  "2",   "0",    "80",   "80",    "80",
                                     "80", "250", "350", "1500", "3000", "540", "1500", "3000", "10000", "1000"}));
  Start(true);
  Click(win->cmdCmu);
  std::string module;
  ASSERT_EQ(RunProgram({"pactl", "load-module", "module-sine", "sink=tone", "frequency=300"}, &module), 0);

  // The device reports without a pause: one input report a millisecond, as often as a
  // full-speed USB device can (the timer comes a little slower), never more than a few queued.
  std::uint64_t fed = 0;
  QTimer feeder;
  feeder.setInterval(1);
  feeder.setTimerType(Qt::PreciseTimer);
  QObject::connect(&feeder, &QTimer::timeout, [&] {
    if (sim->queued(device) >= 4) return;
    const auto b = std::uint8_t(fed++);
    sim->feed(device, {b, std::uint8_t(b + 1), std::uint8_t(b + 2), std::uint8_t(b + 3), 4, 1, 2, 0});
  });
  feeder.start();

  QElapsedTimer clock;
  clock.start();
  std::uint64_t reports = 0;
  // The simulated bus keeps every write: count and forget them now and then so it does not grow.
  // The panel runs in a real event loop that sleeps while nothing is due, as in the program.
  auto runFor = [&](double untilS) {
    while (clock.elapsed() < untilS * 1000) {
      QEventLoop loop;
      QTimer::singleShot(std::min<qint64>(200, qint64(untilS * 1000) - clock.elapsed()), &loop, &QEventLoop::quit);
      loop.exec();
      reports += sim->writes().size();
      sim->clearWrites();
    }
  };

  runFor(warmup);
  const Sample start = Take(clock);
  const std::size_t readsAtStart = sim->readTimeouts(device).size();
  const auto threadsAtStart = ThreadCpu();
  const std::uint64_t reportsAtStart = reports, fedAtStart = fed;
  std::printf("   t/s   RSS/kB  heap/kB  threads  CPU/%%\n");
  Sample prev = start;
  Sample peak = start;
  for (int t = warmup + 1; t <= seconds; ++t) {
    runFor(t);
    const Sample s = Take(clock);
    std::printf("%6.1f %8ld %8ld %8d %6.1f\n", s.wallS, s.rssKb, s.heapKb, s.threads,
                100.0 * (s.cpuS - prev.cpuS) / (s.wallS - prev.wallS));
    if (s.rssKb > peak.rssKb) peak = s;
    prev = s;
  }
  const Sample end = Take(clock);
  const std::size_t readsAtEnd = sim->readTimeouts(device).size();
  const auto threadsAtEnd = ThreadCpu();
  feeder.stop();
  RunProgram({"pactl", "unload-module", "module-sine"});

  const double wall = end.wallS - start.wallS;
  std::printf(
      "after %.0f s of warm-up, over %.1f s: RSS %ld kB -> %ld kB (peak %ld kB), threads %d -> %d, "
      "CPU %.1f %% of one core, %.0f reports/s, %.0f input reports fed/s\n",
      start.wallS, wall, start.rssKb, end.rssKb, peak.rssKb, start.threads, end.threads,
      100.0 * (end.cpuS - start.cpuS) / wall, (reports - reportsAtStart) / wall, (fed - fedAtStart) / wall);
  for (const auto& [tid, t] : threadsAtEnd) {
    const auto before = threadsAtStart.find(tid);
    const double was = before == threadsAtStart.end() ? 0.0 : before->second.second;
    std::printf("  thread %d (%s): %.1f %% of one core\n", tid, t.first.c_str(), 100.0 * (t.second - was) / wall);
  }
  // The simulated bus notes the timeout of every read (4 bytes each) for its own tests; that
  // record is the test's, not the panel's, and is taken off the growth.
  const long bookkeepingKb = long((readsAtEnd - readsAtStart) * sizeof(int) / 1024);
  const long growthKb = end.rssKb - start.rssKb - bookkeepingKb;
  const long heapGrowthKb = end.heapKb - start.heapKb - bookkeepingKb;
  std::printf("less the simulator's read record (%ld kB): resident memory grew %ld kB, the heap in use %ld kB\n",
              bookkeepingKb, growthKb, heapGrowthKb);
  RecordProperty("rss_start_kb", int(start.rssKb));
  RecordProperty("rss_end_kb", int(end.rssKb));

  EXPECT_EQ(end.threads, start.threads);
  EXPECT_GT(reports - reportsAtStart, 0u);
  EXPECT_NE(win->linkedDevice(), nullptr);
  EXPECT_EQ(Mode, 3);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_ASAN)
  // AddressSanitizer holds freed memory in quarantine: resident memory grows by design there.
  std::printf("AddressSanitizer build: memory not judged\n");
#else
  // Allocator noise only: pages touched as the heap settles.
  EXPECT_LE(growthKb, 1024) << "resident memory grew";
  // A leak of 16 bytes a tick would be 300 kB here.
  EXPECT_LE(heapGrowthKb, 128) << "the heap in use grew";
#endif
}

}  // namespace
