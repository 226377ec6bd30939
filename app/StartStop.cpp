#include <QApplication>
#include <QScopeGuard>
#include <cstdio>
#include <cstdlib>

#include "PanelState.h"
#include "application/CloseRequests.h"
#include "application/MessageBox.h"
#include "hid/HidDeviceController.h"
#include "main.h"
#include "sound/SoundLayer.h"

// The window has been created from its layout: check the sound layer, start it, start recording.
void TfrmMain::FormCreate() {
  if ((Sound().GetVersion() >> 16) != 0x0204) {
    ShowMessageBox(nullptr, QStringLiteral("Загружена некорректная версия BASS.DLL!"), MessageIcon::Error);
    // At once: nothing is read, closed or freed. Exit code 1: a failed start is not a success.
    std::fflush(nullptr);
    std::_Exit(1);
  }
  if (!Sound().Init(-1, 22050)) {
    ShowBassError(QStringLiteral("Не возможна инициализация BASS!"));
    return;
  }
  Sound().RecordInit(-1);
  RecordHandle = Sound().RecordStart(22050, 1, 0);
}

// The sound layer did not start: tell the user with its error code; the panel goes on without sound.
void TfrmMain::ShowBassError(const QString& text) {
  const int code = Sound().ErrorGetCode();
  ShowMessageBox(this, text + QStringLiteral("\r\n(Код ошибки: ") + QString::number(code) + QLatin1Char(')'),
                 MessageIcon::None);
}

// "Выход" was clicked.
void TfrmMain::cmdExitClick() { close(); }

// The window closes, by "Выход" or by the system: the device back to automatic mode and released,
// the sound layer stopped. Nothing is saved.
void TfrmMain::FormClose() {
  Mode = ModeAuto;
  SendUSB();
  // Releasing stops the device's reading thread before the sound layer goes; it clears Device.
  if (Device) HidCtl->CheckIn(Device);
  Sound().Free();
}

int RunPanel(TfrmMain& frmMain, CloseRequests& requests) {
  // A request inside the start-up box ended the box; the closing was left until now, when the
  // window is whole.
  if (requests.requested()) {
    frmMain.FormCloseOnce();
    return 0;
  }
  bool shown = false;
  // A close request of the system closes the window as "Выход" does, and ends the program even
  // from inside a message box's loop; before the application's loop runs, nothing is left to end.
  requests.setHandler([&frmMain, &shown] {
    frmMain.close();
    // Closed from a box of its activation, inside its first show: Qt would still put the window
    // on the screen once the show returns.
    if (!shown) frmMain.setAttribute(Qt::WA_DontShowOnScreen);
    QCoreApplication::exit(0);
  });
  const auto unset = qScopeGuard([&requests] { requests.setHandler(nullptr); });
  // The session manager's quit arrives as the application's Quit event, which closes every
  // window; QCoreApplication::exit() and the like end the loop with the window still open.
  QObject scope;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &scope, [&frmMain] { frmMain.close(); });
  // Without its display Qt ends the process from inside the loop: no window can close then,
  // but the device and the sound layer can still be put right.
  AtProcessEnd atEnd([&frmMain] { frmMain.FormCloseOnce(); });
  frmMain.show();
  shown = true;
  if (frmMain.isClosed()) return 0;
  return QApplication::exec();
}
