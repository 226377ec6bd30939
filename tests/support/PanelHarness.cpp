/*
 * Builds the whole panel over fakes for each test and reads back what the device was sent. SetUp
 * makes a temporary current folder and calls Restart, which drops the window and bus, zeroes the
 * panel state, picks the fake or real sound layer and makes a new SimHid; Create and Start then
 * build the window over that bus, so a Restart must come before them. Written, Reports, LastReport
 * and TakeReports all read the bus's recorded writes to `device`, which stays empty until a device
 * is attached.
 */
#include "PanelHarness.h"
#include "PanelState.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cstring>

namespace velmora_test {

ControlReport AsControlReport(const Bytes& written) {
  ControlReport r;
  // Filling with 0xEE first means a write shorter than the report leaves its missing tail as 0xEE
  // bytes rather than leftovers.
  std::memset(&r, 0xEE, sizeof r);
  EXPECT_EQ(written.size(), sizeof r) << "a write that is not a control report";
  // At most sizeof r bytes are copied, so a longer write is cut; the empty check keeps memcpy away
  // from an empty vector's data pointer.
  if (!written.empty()) std::memcpy(&r, written.data(), std::min(written.size(), sizeof r));
  return r;
}

void PanelHarness::SetUp() {
  folder = std::make_unique<TempCurrentDir>();
  // A fatal assertion ends SetUp here, so Restart is not reached and the test body does not run.
  ASSERT_TRUE(folder->ok());
  Restart();
}

void PanelHarness::TearDown() {
  // The window first: its controller's back-end points into the bus.
  win.reset();
  sim.reset();
  folder.reset();
  UseFakeSound();
  // The boxes are checked after the window is gone, so a box raised while it closes is caught as
  // well.
  for (const ShownBox& b : boxes.shown()) ADD_FAILURE() << "a message box nobody expected: " << b.text.toStdString();
  for (const ErrorBox& b : boxes.errors()) ADD_FAILURE() << "an error nobody expected: " << b.text.toStdString();
  boxes.clear();
}

void PanelHarness::Create(bool withDevice) {
  // No device-change notice is sent: the window made next must find the device on its own listing
  // of the bus.
  if (withDevice) device = sim->attach(SimHid::ColourMusicDevice(), false);
  win = std::make_unique<TfrmMain>();
}

void PanelHarness::Start(bool withDevice) {
  Create(withDevice);
  win->show();
  Settle();
}

void PanelHarness::Restart() {
  // The window goes before the bus, because its controller's back-end points into it; clearing
  // `device` makes Written return nothing until the next attach.
  win.reset();
  sim.reset();
  device.clear();
  ResetPanelState();
  if (RealSound()) {
    SetSoundLayer(nullptr);
    sound = nullptr;
  } else {
    sound = UseFakeSound();
  }
  // The bus is made last; its constructor installs it as the back-end factory, so the window made
  // afterwards stands on it.
  sim = std::make_unique<SimHid>();
}

void PanelHarness::RestartInNewFolder() {
  win.reset();
  // Resetting first ends the old folder before the new one is made, not after the assignment.
  folder.reset();
  folder = std::make_unique<TempCurrentDir>();
  ASSERT_TRUE(folder->ok());
  Restart();
}

void PanelHarness::LinkDevice() {
  device = sim->attach(SimHid::ColourMusicDevice());
  EXPECT_TRUE(waitUntil([this] { return win->linkedDevice() != nullptr; })) << "the device was not linked";
  // Forgetting the writes drops the report sent when linking, so Reports starts with what the test
  // itself caused.
  sim->clearWrites();
}

void PanelHarness::Click(QWidget* button) {
  const QPointF at(button->width() / 2.0, button->height() / 2.0);
  const QPointF global = button->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  // After a release no button is held any more, hence NoButton as the buttons state.
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button, &release);
}

std::vector<Bytes> PanelHarness::Written() const {
  if (device.empty()) return {};
  return sim->writesTo(device);
}

std::vector<ControlReport> PanelHarness::Reports() const {
  std::vector<ControlReport> out;
  for (const Bytes& w : Written()) out.push_back(AsControlReport(w));
  return out;
}

ControlReport PanelHarness::LastReport() const {
  const std::vector<ControlReport> r = Reports();
  if (r.empty()) {
    ADD_FAILURE() << "no report was written";
    // A full-length buffer, so AsControlReport adds no length failure on top of this one.
    return AsControlReport(Bytes(sizeof(ControlReport), 0xEE));
  }
  return r.back();
}

std::vector<ControlReport> PanelHarness::TakeReports() {
  std::vector<ControlReport> r = Reports();
  sim->clearWrites();
  return r;
}

}  // namespace velmora_test
