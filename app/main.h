#pragma once
#include <QWidget>
#include <cstdint>

#include "ui_main.h"

class CloseRequests;
class QTimer;
class HidDevice;
class HidDeviceController;

// The panel's one window. Every handler of the panel is one of its methods; the controls are
// the members of Ui::TfrmMain under their layout names (tbR, spMax, ...).
class TfrmMain : public QWidget, public Ui::TfrmMain {
  Q_OBJECT
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  HidDeviceController* HidCtl = nullptr;
  QTimer* TimerRender = nullptr;

  // Device link (the controller's events).
  void HidCtlDeviceChange();
  bool HidCtlEnumerate(HidDevice* HidDev, int Idx);
  void HidCtlDeviceData(HidDevice* HidDev, std::uint8_t ReportID, const std::uint8_t* Data, std::uint16_t Size);
  void HidCtlDeviceUnplug(HidDevice* HidDev);

  // Control report.
  void SendUSB();

  // Settings file.
  void ReadPar();
  void SavePar();
  void NewFile();

  // Groups of controls.
  void TrackEnable();
  void TrackDisable();
  void TrackTEnable();
  void TrackTDisable();
  void ZadEnable();
  void ZadDisable();
  void TrackCMUEnable();
  void TrackCMUDisable();

  // Band markers.
  void PolosaRmin();
  void PolosaRmax();
  void PolosaGmin();
  void PolosaGmax();
  void PolosaYmin();
  void PolosaYmax();
  void PolosaBmin();
  void PolosaBmax();

  HidDevice* linkedDevice() const { return Device; }

  // FormClose unless it has run already: every way the program ends comes through here once.
  void FormCloseOnce();
  bool isClosed() const { return closed_; }

 public slots:
  void FormCreate();
  void FormActivate();
  void FormClose();
  void cmdExitClick();
  void cmdSaveClick();
  void tbColorChange();
  void spMaxChange();
  void spMinChange();
  void FreqChange();
  void UsChange();
  void ParamChange();
  void rgTipCompClick();
  void cmdAvtClick();
  void cmdRucClick();
  void cmdCmuClick();
  void cmdTimeClick();
  void cmdOffClick();
  void TimerRenderTimer();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowBassError(const QString& text);
  // The status display with no device linked.
  void ShowNoDeviceStatus();
  // The band-edge, background-colour and parameter editors from Settings, with the markers.
  void LoadBandAndParameterEditors();
  // Moves the window just enough for its frame to lie on the available area of its screen.
  void KeepOnScreen();

  HidDevice* Device = nullptr;
  bool activated_ = false;
  bool closed_ = false;
};

// Where a window's frame goes so that it lies on the available area: where it is when it fits,
// otherwise moved just enough along each axis; along an axis where it is larger than the area,
// to the area's start.
QPoint FitOnScreen(const QRect& frame, const QRect& available);

// Shows the window and runs the event loop until the panel ends; returns the exit code. However
// the panel ends, the closing runs once: "Выход"; SIGTERM, SIGINT, SIGHUP and the session
// manager's quit, also while a message box is open or before the loop runs (requests, made before
// the window); any other end of the loop; the process ending under the loop (the X connection
// lost). After a close request no window shows again and the exit code is 0.
int RunPanel(TfrmMain& frmMain, CloseRequests& requests);
