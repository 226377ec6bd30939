#include <cstdio>
#include <cstdlib>

#include "HidDeviceController.h"
#include "MessageBox.h"
#include "SoundLayer.h"
#include "main.h"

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
