#include "HidDeviceController.h"

// Placeholder until the controller lands: lists no device, raises nothing.
struct HidDeviceController::Impl {};

HidDeviceController::HidDeviceController(QObject* parent) : QObject(parent), d(new Impl) {}
HidDeviceController::~HidDeviceController() = default;
int HidDeviceController::Enumerate() { return 0; }
bool HidDeviceController::CheckOutByIndex(HidDevice*& dev, int) {
  dev = nullptr;
  return false;
}
void HidDeviceController::CheckIn(HidDevice*& dev) { dev = nullptr; }
