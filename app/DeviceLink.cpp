// The link to the colour-music device: device passes, the device offered, its input reports and
// the removal of any HID device.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DeviceReports.h"
#include "PanelState.h"
#include "SecondsText.h"
#include "controls/Colors.h"
#include "hid/HidDeviceController.h"
#include "main.h"

namespace {
constexpr std::uint16_t kVendorId = 0xFAFA;
constexpr std::uint16_t kProductId = 0x0003;
}  // namespace

void TfrmMain::ShowNoDeviceStatus() {
  StatusBar->setPanelText(1, QStringLiteral(" Не найдено HID устройство"));
  lblPRD->setText(QString());
  lblMAN->setText(QString());
  LED1->setStatus(false);
  StatusBar->setPanelText(0, QStringLiteral(" Версия ПО МК: ?"));
  StatusBar->setPanelText(2, QStringLiteral(" Серийный номер: ?"));
}

// A device pass of HidCtl ended with a change (and always after the first pass).
void TfrmMain::HidCtlDeviceChange() {
  ShowNoDeviceStatus();
  HidCtl->Enumerate();
}

// HidCtl offers one attached HID device during a device pass.
bool TfrmMain::HidCtlEnumerate(HidDevice* HidDev, int Idx) {
  if (HidDev->VendorID() != kVendorId || HidDev->ProductID() != kProductId) return true;
  if (HidDev != Device) {
    // Taking a second colour-music device would leave the linked one checked out for good.
    if (Device) return true;
    HidCtl->CheckOutByIndex(Device, Idx);
    // Listed but not opened (no access to its node): not linked, and the status must not say so.
    if (!Device) return true;
  }
  StatusBar->setPanelText(1, QStringLiteral(" Устройство подключено"));
  StatusBar->setPanelText(2, QStringLiteral(" Серийный номер: ") + HidDev->SerialNumber());
  LED1->setStatus(true);
  lblPRD->setText(HidDev->ProductName());
  lblMAN->setText(QLatin1Char('"') + HidDev->VendorName() + QLatin1Char('"'));
  cmdAvt->setFontColor(clRed);
  // A removal of any HID device disabled saving; the device is back, so is saving.
  cmdSave->setEnabled(true);
  Mode = ModeAuto;
  SendUSB();
  return true;
}

// An input report from the linked device.
void TfrmMain::HidCtlDeviceData(HidDevice*, std::uint8_t ReportID, const std::uint8_t* Data, std::uint16_t Size) {
  if (Size < 8) return;  // not a status report: nothing in it can be trusted
  // Its eight data bytes after the report ID; a longer report's further bytes mean nothing here.
  StatusReport report{};
  report.ReportID = ReportID;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&report) + 1, Data, std::min<std::size_t>(Size, sizeof report - 1));
  StatusBar->setPanelText(0, QStringLiteral(" Версия ПО МК: ") + QString::number(report.FwMajor) + QLatin1Char('.') +
                                 QString::number(report.FwMinor));
  if (Mode != ModeAuto) return;
  tbR->setPosition(report.ColorR);
  tbG->setPosition(report.ColorG);
  tbY->setPosition(report.ColorY);
  tbB->setPosition(report.ColorB);
  // The delay counts steps of 255 ms; shown from its single-precision value in seconds.
  lblZad->setText(SecondsText(float(double(report.Delay * 255) / 1000.0), 2));
}

// A listed HID device has gone, whichever it was.
void TfrmMain::HidCtlDeviceUnplug(HidDevice*) {
  TrackDisable();
  cmdSave->setEnabled(false);
  if (Device) HidCtl->CheckIn(Device);
}
