#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What the HID controller stands on: listing, strings, opening, reading, writing and device
// change notices. Production: hidapi (hidraw) + libudev (HidrawBackend.cpp). Tests: a simulated
// back-end (tests/support/SimHidBackend.h).

struct HidDeviceInfo {
  std::string path;            // what open() and reportDescriptor() take
  std::uint64_t instance = 0;  // tells a re-attached device from the one that had the same path
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::u16string serial, product, manufacturer;  // empty when unreadable
};

// One open handle to a device. The reader and the writer each get their own, so a write never
// waits behind a pending read. A handle is used by one thread at a time.
class HidHandle {
 public:
  virtual ~HidHandle() = default;
  // Waits up to timeoutMs for one input report, as the kernel gives it (no report-ID byte for
  // devices without report IDs). Returns its byte count, 0 on timeout, -1 on error; a device
  // that has gone fails at once.
  virtual int read(std::uint8_t* buf, std::size_t size, int timeoutMs) = 0;
  // Writes an output report whose first byte is the report ID (0 for devices without report
  // IDs). Returns the bytes written or -1; a device that has gone fails at once.
  virtual int write(const std::uint8_t* data, std::size_t size) = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // False when the HID library cannot start: the controller then never lists a device.
  virtual bool start() = 0;
  // Every attached HID device that could be identified, one entry per path.
  virtual std::vector<HidDeviceInfo> enumerate() = 0;
  // Opens a device for reading and writing; nullptr when it cannot be opened, with error set to
  // the system's text for the reason ("Permission denied" where no udev rule grants access).
  virtual std::unique_ptr<HidHandle> open(const std::string& path, std::string& error) = 0;
  // The device's raw report descriptor; empty when it cannot be read.
  virtual std::vector<std::uint8_t> reportDescriptor(const std::string& path) = 0;
  // cb is called on the UI thread whenever the set of attached devices may have changed.
  virtual void setChangeCallback(std::function<void()> cb) = 0;
  // Period of the safety-net re-listing while no device is checked out; 0 for none.
  virtual int relistIntervalMs() const { return 0; }
  // Starts a device's reading thread. Throws std::system_error when the system cannot (thread
  // limit, memory); only tests have a reason to replace it.
  virtual std::thread startThread(std::function<void()> body) { return std::thread(std::move(body)); }

  // The back-end that the next controller will use; tests replace the production one.
  // An empty factory restores the production back-end.
  using Factory = std::function<std::unique_ptr<HidBackend>()>;
  static void setFactory(Factory f);
  static std::unique_ptr<HidBackend> create();
};

// The hidapi + libudev back-end.
std::unique_ptr<HidBackend> makeHidrawBackend();
