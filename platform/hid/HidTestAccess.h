#pragma once
#include "hid/HidDeviceController.h"

// What tests ask a controller about its reading threads, which the panel never needs to know.
struct HidTestAccess {
  // Whether dev's reading thread holds a report waiting for the UI thread, so that a test can
  // release the device in the middle of a hand-over.
  static bool ReportWaiting(const HidDeviceController& controller, const HidDevice* dev);
};
