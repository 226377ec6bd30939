#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the HID controller stands on: listing, strings, opening, reading, writing and device
// change notices. Production: hidapi (hidraw) + libudev. Tests: a simulated back-end.

struct HidDeviceInfo {
  std::string path;  // stable key of an attached device
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::u16string serial, product, manufacturer;  // empty when unreadable
};

// One open handle to a device. Reader and writer each get their own.
class HidHandle {
 public:
  virtual ~HidHandle() = default;
  // Reads one input report as the kernel gives it (no report-ID byte for devices without
  // report IDs). Returns the byte count, 0 on timeout, -1 on error (device gone).
  virtual int read(std::uint8_t* buf, std::size_t size, int timeoutMs) = 0;
  // Writes an output report whose first byte is the report ID. Returns bytes written or -1.
  virtual int write(const std::uint8_t* data, std::size_t size) = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // False when the HID library cannot start: the controller then never lists a device.
  virtual bool start() = 0;
  // Every attached HID device that could be identified.
  virtual std::vector<HidDeviceInfo> enumerate() = 0;
  // Opens a device; nullptr when it cannot be opened.
  virtual std::unique_ptr<HidHandle> open(const std::string& path) = 0;
  // The device's raw report descriptor; empty when it cannot be read.
  virtual std::vector<std::uint8_t> reportDescriptor(const std::string& path) = 0;
  // Called on the UI thread whenever the set of attached devices may have changed.
  virtual void setChangeCallback(std::function<void()> cb) = 0;

  // The back-end that the next controller will use; tests replace the production one.
  using Factory = std::function<std::unique_ptr<HidBackend>()>;
  static void setFactory(Factory f);
  static std::unique_ptr<HidBackend> create();
};
