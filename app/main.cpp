#include "main.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>
#include <cstring>
#include <vector>

#include "HidDeviceController.h"

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  // A caption with the title only: no system menu, no minimise, maximise or close button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  HidCtl = new HidDeviceController(this);
  HidCtl->setObjectName(QStringLiteral("HidCtl"));
  HidCtl->OnEnumerate = [this](HidDevice* dev, int idx) { return HidCtlEnumerate(dev, idx); };
  HidCtl->OnDeviceChange = [this] { HidCtlDeviceChange(); };
  HidCtl->OnDeviceData = [this](HidDevice* dev, std::uint8_t id, const std::uint8_t* data, std::uint16_t size) {
    HidCtlDeviceData(dev, id, data, size);
  };
  HidCtl->OnDeviceUnplug = [this](HidDevice* dev) { HidCtlDeviceUnplug(dev); };

  TimerRender = new QTimer(this);
  TimerRender->setObjectName(QStringLiteral("TimerRender"));
  TimerRender->setInterval(50);
  connect(TimerRender, SIGNAL(timeout()), this, SLOT(TimerRenderTimer()));

  FormCreate();
}

TfrmMain::~TfrmMain() {
  // A window destroyed without being closed (tests) still hands its device back.
  if (Device) HidCtl->CheckIn(Device);
}

// The window is shown: activation runs once, from the first show. A bare X server never
// activates a window, and Qt's activation would come after the controller's queued first pass.
void TfrmMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

// The window is closing, by "Выход" or by the system.
void TfrmMain::closeEvent(QCloseEvent* e) {
  FormCloseOnce();
  e->accept();
}

void TfrmMain::FormCloseOnce() {
  if (closed_) return;
  closed_ = true;
  FormClose();
}

// Writes the whole state to the linked device; nothing without one. The outcome is not used:
// the next send carries the whole state again.
void TfrmMain::SendUSB() {
  if (!Device) return;
  const std::uint16_t len = Device->OutputReportLength();
  const ControlReport report = BuildControlReport(Settings, Mode);
  std::uint8_t buf[sizeof(ControlReport)] = {};
  std::memcpy(buf, &report, sizeof buf);
  std::uint16_t written = 0;
  // A device declaring a longer report gets our 17 bytes padded with zeros.
  if (len <= sizeof buf) {
    Device->WriteFile(buf, len, written);
  } else {
    std::vector<std::uint8_t> longer(len, 0);
    std::memcpy(longer.data(), buf, sizeof buf);
    Device->WriteFile(longer.data(), len, written);
  }
}
