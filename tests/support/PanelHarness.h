#pragma once
// The whole panel over fakes, for a test: a folder of its own as the current directory (where
// "set.dat" lives), the simulated HID bus, the fake sound layer (or the real one), message boxes
// noted instead of shown, and the control reports the device got.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeviceReports.h"
#include "FakeSoundLayer.h"
#include "Files.h"
#include "MessageBoxes.h"
#include "SimHidBackend.h"
#include "TestSupport.h"
#include "main.h"

class QWidget;

namespace velmora_test {

using Bytes = std::vector<std::uint8_t>;

// A write to the device read through the report's layout; a failure when its length is not the
// report's.
ControlReport AsControlReport(const Bytes& written);

class PanelHarness : public ::testing::Test {
 protected:
  void SetUp() override;
  // A box that the test did not take (boxes.clear()) fails it here.
  void TearDown() override;

  // The production sound layer (recording from the default source) instead of the fake.
  virtual bool RealSound() const { return false; }

  // The window, the colour-music device attached first when asked: start-up has run, the window
  // is not shown yet.
  void Create(bool withDevice);
  // Create, then show the window (activation runs) and let the first device pass run.
  void Start(bool withDevice);
  // The program run anew in the same folder: window and bus gone, the panel state at zero, a new
  // bus and sound layer. The boxes seen stay for the test to check.
  void Restart();
  // Restart in a new empty folder, for the next case of a table.
  void RestartInNewFolder();
  // Attaches the colour-music device to the window made and waits until it is linked; the link's
  // own report is forgotten.
  void LinkDevice();

  // Runs what is queued and due: a device pass, input reports handed over, timers.
  static void Settle(int ms = 20) { runFor(ms); }
  // A click of the left button delivered through the application object, as a user's click is,
  // so an error that its handler lets through reaches the application's error message.
  static void Click(QWidget* button);

  // Every report written to the device, in order.
  std::vector<ControlReport> Reports() const;
  // The last one; a failure, and a report of 0xEE bytes, when there is none.
  ControlReport LastReport() const;
  // The reports written since the bus last forgot its writes; forgets them.
  std::vector<ControlReport> TakeReports();
  // Every write to the device as its bytes (report ID first), for its length.
  std::vector<Bytes> Written() const;

  std::unique_ptr<TempCurrentDir> folder;
  MessageBoxes boxes;
  FakeSoundLayer* sound = nullptr;  // none with the real sound layer
  std::unique_ptr<SimHid> sim;
  std::unique_ptr<TfrmMain> win;
  std::string device;  // the colour-music device's path once attached
};

}  // namespace velmora_test
