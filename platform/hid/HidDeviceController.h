#pragma once
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "hid/HidBackend.h"

class HidDeviceController;

// One listed HID device. Owned by the controller; the panel may hold one checked out.
// Identifiers, strings and the output report length are read when the device is listed.
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  virtual std::uint16_t VendorID() const = 0;
  virtual std::uint16_t ProductID() const = 0;
  // UTF-16, at most 254 characters, empty when the device gives none or it cannot be read.
  virtual QString SerialNumber() const = 0;
  virtual QString ProductName() const = 0;
  virtual QString VendorName() const = 0;
  // Longest output report in bytes, plus one for the report-ID byte; 0 when the report
  // descriptor cannot be read or declares no output report.
  virtual std::uint16_t OutputReportLength() const = 0;
  // Writes toWrite bytes (report ID first) synchronously on the calling thread, through a
  // handle of its own, so it never waits behind the reading thread. False when the device is
  // not checked out, has gone, or the write fails; written is the byte count that went out.
  virtual bool WriteFile(const std::uint8_t* data, std::uint16_t toWrite, std::uint16_t& written) = 0;
};

// Lists HID devices, checks one out to the panel with a reading thread, and tells of device
// changes. Lives on the UI thread; every event is raised there.
//
// Created, it starts the back-end and posts itself a first device pass that runs when an event
// loop first dispatches (a modal box's loop too); a back-end that cannot start lists nothing
// and raises nothing. Each later change notice posts a pass; passes never nest. A pass raises
// OnDeviceUnplug once for each listed device that has gone, before anything else, then appends
// the new devices (known ones keep their order) and raises OnDeviceChange once when any device
// went or came, and always at the end of the first pass. A new device that cannot be opened is
// not listed (why is said once on standard error); a later pass lists it once it opens. An
// exception from a handler leaves the pass and reaches the caller; later passes run as usual.
class HidDeviceController : public QObject {
  Q_OBJECT
 public:
  explicit HidDeviceController(QObject* parent = nullptr);
  ~HidDeviceController() override;

  std::function<bool(HidDevice* dev, int idx)> OnEnumerate;
  std::function<void()> OnDeviceChange;
  // reportId is 0 for devices without report IDs; data holds the size bytes after it.
  std::function<void(HidDevice* dev, std::uint8_t reportId, const std::uint8_t* data, std::uint16_t size)> OnDeviceData;
  std::function<void(HidDevice* dev)> OnDeviceUnplug;

  // Offers each attached device to OnEnumerate, synchronously, with its position in the list;
  // stops early when OnEnumerate returns false. Returns how many were offered.
  int Enumerate();
  // Empties dev; then, when idx is a listed device that is attached, free and can be opened,
  // checks it out into dev, starts its reading thread (when OnDeviceData is set) and returns true.
  // A device that cannot be opened returns false, and one whose reading thread cannot start
  // throws std::system_error; either way no handle stays open, and the device leaves the list
  // until a later pass finds it again as newly attached.
  bool CheckOutByIndex(HidDevice*& dev, int idx);
  // Stops and waits for dev's reading thread, still delivering a report that is being handed
  // over at that moment, closes its handles and takes it back; dev becomes nullptr. A device
  // still attached stays listed at its position.
  void CheckIn(HidDevice*& dev);

 private:
  friend struct HidTestAccess;
  struct Impl;
  std::unique_ptr<Impl> d;
};
