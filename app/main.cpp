#include "main.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "DeviceReports.h"
#include "PanelState.h"
#include "hid/HidDeviceController.h"

namespace {

// Runs `f` at the watched window's first expose, then goes.
class FirstExpose : public QObject {
 public:
  FirstExpose(std::function<void()> f, QObject* parent) : QObject(parent), f_(std::move(f)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      deleteLater();
      f_();
    }
    return false;
  }

 private:
  std::function<void()> f_;
};

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  // A caption with the title only: no system menu, no minimise, maximise or close button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  HidCtl = new HidDeviceController(this);
  HidCtl->setObjectName(QStringLiteral("HidCtl"));
  HidCtl->OnEnumerate = [this](HidDevice* dev, int idx) { return HidCtlEnumerate(dev, idx); };
  HidCtl->OnDeviceChange = [this] { HidCtlDeviceChange(); };
  HidCtl->OnDeviceData = [this](HidDevice* dev, std::uint8_t id, const std::uint8_t* bytes, std::uint16_t size) {
    HidCtlDeviceData(dev, id, bytes, size);
  };
  HidCtl->OnDeviceUnplug = [this](HidDevice* dev) { HidCtlDeviceUnplug(dev); };

  TimerRender = new QTimer(this);
  TimerRender->setObjectName(QStringLiteral("TimerRender"));
  TimerRender->setInterval(50);
  connect(TimerRender, &QTimer::timeout, this, &TfrmMain::TimerRenderTimer);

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
    KeepOnScreen();
    // A window manager frames the window only when it maps it; the frame's real size is known
    // by its first expose.
    if (QWindow* w = windowHandle()) {
      auto* again = new FirstExpose([this] { KeepOnScreen(); }, w);
      w->installEventFilter(again);
    }
    FormActivate();
  }
}

void TfrmMain::KeepOnScreen() {
  const QRect frame = frameGeometry();
  const QScreen* s = QGuiApplication::screenAt(frame.center());
  if (!s) s = screen();
  if (!s) return;
  const QPoint shift = FitOnScreen(frame, s->availableGeometry()) - frame.topLeft();
  // Moved only when needed, so the layout's place holds wherever it fits. The client area is
  // moved, as the layout placed it: the frame follows it by the same amount.
  if (!shift.isNull()) setGeometry(geometry().translated(shift));
}

QPoint FitOnScreen(const QRect& frame, const QRect& available) {
  if (!available.isValid()) return frame.topLeft();
  const auto fit = [](int pos, int size, int start, int length) {
    return size >= length ? start : std::clamp(pos, start, start + length - size);
  };
  return {fit(frame.x(), frame.width(), available.x(), available.width()),
          fit(frame.y(), frame.height(), available.y(), available.height())};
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
