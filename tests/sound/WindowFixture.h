#pragma once
// The main window over a fake sound layer and the simulated HID world, in a fresh current
// directory (where "set.dat" would be). Message boxes are noted in ShownBoxes() instead of shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "CommonTypes.h"
#include "FakeSoundLayer.h"
#include "SimHidBackend.h"
#include "main.h"

namespace velmora_test {

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    oldCwd_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    ResetPanelState();
    sound = UseFakeSound();
    RecordMessageBoxes();
    sim = std::make_unique<SimHid>();
  }
  void TearDown() override {
    win.reset();
    sim.reset();
    QDir::setCurrent(oldCwd_);
    InstallSoundDefaults();
  }

  // Creates the window (start-up runs), optionally with the device attached; shows it
  // (activation) and lets the first device pass run.
  void Start(bool withDevice) {
    if (withDevice) device = sim->attach(SimHid::ColourMusicDevice(), false);
    win = std::make_unique<TfrmMain>();
    win->show();
    Pump();
  }

 public:
  // Runs the event loop for ms.
  static void Pump(int ms = 20) {
    QElapsedTimer t;
    t.start();
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
  }


 protected:
  std::vector<std::vector<std::uint8_t>> Reports() const {
    return device.empty() ? std::vector<std::vector<std::uint8_t>>{} : sim->writesTo(device);
  }

  QTemporaryDir dir_;
  QString oldCwd_;
  FakeSoundLayer* sound = nullptr;
  std::unique_ptr<SimHid> sim;
  std::unique_ptr<TfrmMain> win;
  std::string device;
};

// Byte 9 of a control report as written (report ID first) is the mode; bytes 1..4 the outputs
// red, green, yellow, blue.
constexpr int ReportMode = 9;

}  // namespace velmora_test
