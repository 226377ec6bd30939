// Soak: colour-music mode at the shortest poll delay (1 ms) with a recorded tone and the device
// sending input reports without a pause. Resident memory and the thread count must stay flat
// from the end of the warm-up to the end of the run. VELMORA_SOAK_SECONDS sets the length
// (default 30) for a longer run by hand; the figures are printed either way.
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../modes/PanelFixture.h"

using namespace velmora_test;

namespace {

struct Sample {
  double wallS;
  long rssKb;
  int threads;
  double cpuS;
};

Sample Take(const QElapsedTimer& clock) {
  Sample s{clock.elapsed() / 1000.0, 0, 0, 0};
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

class Soak : public PanelFixture {
 protected:
  bool RealSound() const override { return true; }
  void SetUp() override {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "run through ctest: its fixture starts the sound server";
    PanelFixture::SetUp();
  }
};

TEST_F(Soak, ColourMusicAtOneMillisecondStaysFlat) {
  const char* env = std::getenv("VELMORA_SOAK_SECONDS");
  const int seconds = env ? std::max(10, std::atoi(env)) : 30;
  const int warmup = std::min(8, seconds / 3);

  // Poll delay 1 ms; red band around the tone.
  WriteFileBytes("set.dat", SettingsText({"0", "0", "0", "0", "0", "0", "0", "0", "39", "5", "1", "50", "1", "5",
                                          "255", "2", "0", "80", "80", "80", "80", "250", "350", "1500", "3000",
                                          "540", "1500", "3000", "10000", "1000"}));
  Start(true);
  Click(W().cmdCmu);
  const std::string tone = "pactl load-module module-sine sink=tone frequency=300 >/dev/null";
  ASSERT_EQ(std::system(tone.c_str()), 0);

  // The device reports as fast as the panel takes its reports.
  std::uint64_t fed = 0;
  QTimer feeder;
  feeder.setInterval(1);
  QObject::connect(&feeder, &QTimer::timeout, [&] {
    while (sim_->queued(path_) < 2) {
      const auto b = std::uint8_t(fed++);
      sim_->feed(path_, {b, std::uint8_t(b + 1), std::uint8_t(b + 2), std::uint8_t(b + 3), 4, 1, 2, 0});
    }
  });
  feeder.start();

  QElapsedTimer clock;
  clock.start();
  std::uint64_t reports = 0;
  // The simulated bus keeps every write: count and forget them now and then so it does not grow.
  auto runFor = [&](double untilS) {
    while (clock.elapsed() < untilS * 1000) {
      QElapsedTimer slice;
      slice.start();
      while (slice.elapsed() < 200 && clock.elapsed() < untilS * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      reports += sim_->writes().size();
      sim_->clearWrites();
    }
  };

  runFor(warmup);
  const Sample start = Take(clock);
  const std::uint64_t reportsAtStart = reports, fedAtStart = fed;
  std::printf("   t/s   RSS/kB  threads  CPU/%%\n");
  Sample prev = start;
  Sample peak = start;
  for (int t = warmup + 1; t <= seconds; ++t) {
    runFor(t);
    const Sample s = Take(clock);
    std::printf("%6.1f %8ld %8d %6.1f\n", s.wallS, s.rssKb, s.threads,
                100.0 * (s.cpuS - prev.cpuS) / (s.wallS - prev.wallS));
    if (s.rssKb > peak.rssKb) peak = s;
    prev = s;
  }
  const Sample end = Take(clock);
  feeder.stop();
  (void)!std::system("pactl unload-module module-sine");

  const double wall = end.wallS - start.wallS;
  std::printf("after %.0f s of warm-up, over %.1f s: RSS %ld kB -> %ld kB (peak %ld kB), threads %d -> %d, "
              "CPU %.1f %% of one core, %.0f reports/s, %.0f input reports fed/s\n",
              start.wallS, wall, start.rssKb, end.rssKb, peak.rssKb, start.threads, end.threads,
              100.0 * (end.cpuS - start.cpuS) / wall, (reports - reportsAtStart) / wall, (fed - fedAtStart) / wall);
  RecordProperty("rss_start_kb", int(start.rssKb));
  RecordProperty("rss_end_kb", int(end.rssKb));

  EXPECT_EQ(end.threads, start.threads);
  EXPECT_GT(reports - reportsAtStart, 0u);
  EXPECT_NE(W().linkedDevice(), nullptr);
  EXPECT_EQ(Mode, 3);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_ASAN)
  // AddressSanitizer holds freed memory in quarantine: resident memory grows by design there.
  std::printf("AddressSanitizer build: resident memory not judged\n");
#else
  // Allocator noise only; a leak of a few dozen bytes per tick would be several MB by now.
  EXPECT_LE(end.rssKb - start.rssKb, 1024) << "resident memory grew";
#endif
}

}  // namespace
