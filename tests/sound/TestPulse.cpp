// The recording layer against a real PulseAudio server: the private one that the test command
// starts (scripts/pulse-test-server.sh), whose default source hears what is played into the
// sink "tone". A tone is a module-sine loaded into that sink.
#include <gtest/gtest.h>

#include <signal.h>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "sound/PulseCapture.h"
#include "sound/RecordingLayer.h"

namespace {

constexpr std::uint32_t Rate = 22050;
constexpr double BinHz = double(Rate) / 4096;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int Server(const std::string& what) {
  return velmora_test::RunProgram({Env("VELMORA_PULSE_SCRIPT"), what, Env("VELMORA_PULSE_DIR")});
}

// Plays a tone into the sink that the default source hears.
void PlayTone(double hz) {
  std::string module;  // its number, not needed: the tone goes by the module's name
  ASSERT_EQ(velmora_test::RunProgram(
                {"pactl", "load-module", "module-sine", "sink=tone", "frequency=" + std::to_string(int(hz))}, &module),
            0);
}

int StopTones() { return velmora_test::RunProgram({"pactl", "unload-module", "module-sine"}); }

// The private server's PID, from the file its script keeps; 0 when there is none.
pid_t ServerPid() {
  std::ifstream f(Env("VELMORA_PULSE_DIR") + "/pid");
  long pid = 0;
  return f >> pid ? pid_t(pid) : 0;
}

// Stops the server (SIGSTOP) for as long as it lives: the server is still there, connections and
// all, and delivers nothing. It goes on (SIGCONT) however the test ends, so the tests after this
// one find it running.
class Frozen {
 public:
  explicit Frozen(pid_t pid) : pid_(pid) { ok_ = kill(pid_, SIGSTOP) == 0; }
  ~Frozen() { kill(pid_, SIGCONT); }
  bool ok() const { return ok_; }

 private:
  pid_t pid_;
  bool ok_ = false;
};

bool WaitFor(const std::function<bool()>& ok, int ms) {
  QElapsedTimer t;
  t.start();
  while (!ok()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(10);
  }
  return true;
}

struct Pulse : ::testing::Test {
  void SetUp() override {
    if (Env("VELMORA_PULSE_DIR").empty() || Env("PULSE_SERVER").empty())
      GTEST_SKIP() << "run through ctest: the private server is started by its fixture";
  }
};

struct Listener {
  PulseCapture* capture;
  RecordingLayer layer;
  std::uint32_t handle = 0;
  std::vector<float> m = std::vector<float>(2049, 0.0f);
  bool openedNow = false;

  Listener() : Listener(std::make_unique<PulseCapture>()) {}
  explicit Listener(std::unique_ptr<PulseCapture> c) : capture(c.get()), layer(std::move(c)) {
    EXPECT_TRUE(layer.Init(-1, Rate));
    openedNow = layer.RecordInit(-1);
    handle = layer.RecordStart(Rate, 1, 0);
    EXPECT_NE(handle, 0u);
  }
  void fetch() {
    std::fill(m.begin(), m.end(), 0.0f);
    layer.ChannelGetData(handle, m.data(), SoundDataFft4096);
  }
  int peak() const { return int(std::max_element(m.begin(), m.begin() + 2048) - m.begin()); }
  bool hears(int bin) {
    fetch();
    return peak() == bin && m[bin] > 0.05f;
  }
  bool silent() {
    fetch();
    return std::all_of(m.begin(), m.end(), [](float v) { return v == 0.0f; });
  }
};

TEST_F(Pulse, RecordsAToneFromTheDefaultSource) {
  Listener l;
  EXPECT_TRUE(l.openedNow);
  ASSERT_TRUE(WaitFor([&] { return l.capture->recording(); }, 5000));
  // 1000 Hz lies in bin 186 (185.76).
  PlayTone(1000);
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(WaitFor([&] { return l.hears(186); }, 10000)) << "peak at " << l.peak() << " " << l.m[l.peak()];
  const std::uint32_t fragment = l.capture->grantedFragmentBytes();
  std::cout << "granted fragment: " << fragment << " bytes (" << fragment * 1000.0 / (2 * Rate) << " ms); tone heard "
            << t.elapsed() << " ms after it was loaded\n";
  RecordProperty("granted_fragment_bytes", int(fragment));
  // Asked for 10 ms; the server's default would be seconds.
  EXPECT_GT(fragment, 0u);
  EXPECT_LE(fragment, 2u * Rate / 10);
  EXPECT_EQ(StopTones(), 0);
  EXPECT_TRUE(l.layer.Free());
}

// The server dies under a running recording: silence, no crash; a panel starting meanwhile gets
// a recording all the same; the server comes back and both record again.
TEST_F(Pulse, ServerKilledAndBack) {
  Listener l;
  ASSERT_TRUE(WaitFor([&] { return l.capture->recording(); }, 5000));
  PlayTone(1000);
  ASSERT_TRUE(WaitFor([&] { return l.hears(186); }, 10000));

  ASSERT_EQ(Server("kill"), 0);
  EXPECT_TRUE(WaitFor([&] { return l.silent(); }, 5000)) << "peak at " << l.peak();
  EXPECT_FALSE(l.capture->recording());
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(l.silent());

  Listener late;
  EXPECT_FALSE(late.openedNow);
  EXPECT_EQ(late.layer.ErrorGetCode(), SoundOk);  // RecordStart itself succeeded
  EXPECT_TRUE(late.silent());

  ASSERT_EQ(Server("start"), 0);
  const int bin = 372;  // a new tone, so what is heard is surely new
  PlayTone(bin * BinHz);
  EXPECT_TRUE(WaitFor([&] { return l.hears(bin); }, 15000)) << "peak at " << l.peak();
  EXPECT_TRUE(WaitFor([&] { return late.hears(bin); }, 15000)) << "peak at " << late.peak();
  EXPECT_EQ(StopTones(), 0);
  EXPECT_TRUE(l.layer.Free());
  EXPECT_TRUE(late.layer.Free());
}

// The server freezes without going away: the connection stays and nothing arrives. The last
// recorded sound fades to silence within a window instead of being repeated for as long as the
// freeze lasts; when the server goes on, so does the recording.
TEST_F(Pulse, ServerFrozenAndBack) {
  const pid_t pid = ServerPid();
  ASSERT_GT(pid, 0);
  Listener l;
  ASSERT_TRUE(WaitFor([&] { return l.capture->recording(); }, 5000));
  PlayTone(1000);
  ASSERT_TRUE(WaitFor([&] { return l.hears(186); }, 10000)) << "peak at " << l.peak();
  {
    const Frozen frozen(pid);
    ASSERT_TRUE(frozen.ok());
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(WaitFor([&] { return l.silent(); }, 5000)) << "peak at " << l.peak() << " " << l.m[l.peak()];
    std::cout << "frozen server: silence " << t.elapsed() << " ms after SIGSTOP\n";
    EXPECT_TRUE(l.capture->recording());  // still connected: not the server-gone path
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(l.silent());
      QThread::msleep(2);
    }
  }
  EXPECT_TRUE(WaitFor([&] { return l.hears(186); }, 10000)) << "peak at " << l.peak();
  EXPECT_EQ(StopTones(), 0);
  EXPECT_TRUE(l.layer.Free());
}

}  // namespace
