#pragma once
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include "HidBackend.h"

class HidDeviceController;

// One listed HID device. Owned by the controller; the panel may hold one checked out.
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  virtual std::uint16_t VendorID() const = 0;
  virtual std::uint16_t ProductID() const = 0;
  virtual QString SerialNumber() const = 0;  // UTF-16, at most 254 characters, empty if none
  virtual QString ProductName() const = 0;
  virtual QString VendorName() const = 0;
  // Output report length in bytes including the report-ID byte; 0 when unknown.
  virtual std::uint16_t OutputReportLength() const = 0;
  // Synchronous write on the calling thread through the writer's own handle.
  virtual bool WriteFile(const std::uint8_t* data, std::uint16_t toWrite, std::uint16_t& written) = 0;
};

// Lists HID devices, checks one out to the panel with a reading thread, and tells of device
// changes. All events are raised on the UI thread.
class HidDeviceController : public QObject {
  Q_OBJECT
 public:
  explicit HidDeviceController(QObject* parent = nullptr);
  ~HidDeviceController() override;

  std::function<bool(HidDevice* dev, int idx)> OnEnumerate;
  std::function<void()> OnDeviceChange;
  std::function<void(HidDevice* dev, std::uint8_t reportId, const std::uint8_t* data, std::uint16_t size)>
      OnDeviceData;
  std::function<void(HidDevice* dev)> OnDeviceUnplug;

  // Offers each listed device to OnEnumerate; stops when it returns false. Returns the count.
  int Enumerate();
  // Empties dev; then checks out the device at idx (if listed and free) into dev.
  bool CheckOutByIndex(HidDevice*& dev, int idx);
  // Checks dev in: stops and joins its reading thread (delivering a report in hand-over),
  // closes its handles; sets dev to nullptr.
  void CheckIn(HidDevice*& dev);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
