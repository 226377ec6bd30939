#include "main.h"

#include "HidDeviceController.h"

void TfrmMain::HidCtlDeviceChange() {}
bool TfrmMain::HidCtlEnumerate(HidDevice*, int) { return true; }
void TfrmMain::HidCtlDeviceData(HidDevice*, std::uint8_t, const std::uint8_t*, std::uint16_t) {}
void TfrmMain::HidCtlDeviceUnplug(HidDevice*) {}
