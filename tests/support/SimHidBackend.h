#pragma once
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hid/HidBackend.h"

class SimHid;

namespace velmora_test {

// Puts a back-end factory in place for the object's life. Scopes stack: when one ends, the newest
// one still alive is in place again, whatever order they end in (the production back-end once none
// is). UI thread only.
class HidBackendScope {
 public:
  explicit HidBackendScope(HidBackend::Factory f);
  ~HidBackendScope();
  HidBackendScope(const HidBackendScope&) = delete;
  HidBackendScope& operator=(const HidBackendScope&) = delete;

 private:
  HidBackend::Factory factory_;
};

// The machine's own back-end (hidapi + udev) for the object's life. Only a test of that back-end
// asks for it: it links a lamp that is plugged in and sends it reports.
class HidrawBackendScope {
 public:
  HidrawBackendScope() : scope_(makeHidrawBackend) {}

 private:
  HidBackendScope scope_;
};

// What every test binary starts with: an empty simulated bus, in place to the end of the process
// under whatever buses and factories tests put on top of it, so that a window or controller whose
// test brings no bus of its own stands on it and never on the machine's HID devices; only
// HidrawBackendScope reaches those.
void InstallHidDefaults();
// That bus; nullptr before InstallHidDefaults.
::SimHid* DefaultHidBus();

}  // namespace velmora_test

// A simulated HID world for the device tests: devices are attached and detached, input reports
// fed, every write recorded with its bytes; an open, a read, a write or the start of a reading
// thread fails on demand. While a SimHid is installed, every new HidDeviceController stands on a
// back-end over it. Everything but reading may only be called from the UI thread; reads come
// from the controller's reading threads.
class SimHid {
 public:
  struct DeviceSpec {
    std::uint16_t vendorId = 0, productId = 0;
    std::u16string serial, product, manufacturer;
    std::vector<std::uint8_t> descriptor;  // empty: the descriptor cannot be read
    bool stringsReadable = true;
  };
  struct Write {
    std::string path;
    std::vector<std::uint8_t> bytes;
    bool ok = true;
  };

  // The colour-music device: vendor 0xFAFA, product 0x0003, an 8-byte input report and a
  // 16-byte output report, no report IDs.
  static DeviceSpec ColourMusicDevice();
  static std::vector<std::uint8_t> ColourMusicDescriptor();
  // A three-button USB mouse (input only, no report IDs).
  static DeviceSpec Mouse();

  // Installs itself as the back-end factory; its end puts back the one before. Controllers made
  // over it must be gone by then: their back-ends point here.
  SimHid();
  ~SimHid();

  bool startFails = false;  // back-ends made from now on cannot start
  int relistMs = 0;         // the re-listing period of back-ends made from now on; 0 for none

  // Attaches a device and returns its path; a detached device's path is given out again, as the
  // kernel does with /dev/hidrawN. notify: send a device-change notice.
  std::string attach(const DeviceSpec& desc, bool notify = true);
  void detach(const std::string& path, bool notify = true);
  // A device-change notice to every live back-end.
  void notify();

  // An input report exactly as the kernel gives it (no ID byte for devices without report IDs).
  void feed(const std::string& path, std::vector<std::uint8_t> report);
  // While fails holds, every open of the device fails with err (EACCES: no udev rule yet).
  void setOpenFails(const std::string& path, bool fails, int err = EACCES);
  // The next count reading threads fail to start, as std::thread does at the thread limit.
  void failNextThreadStarts(int count);
  void failNextWrites(const std::string& path, int count);
  void failNextReads(const std::string& path, int count);
  // Runs inside each write, before it goes out (a test detaches the device here).
  std::function<void(const std::string& path)> duringWrite;

  std::vector<Write> writes() const;  // every write attempted, in order
  std::vector<std::vector<std::uint8_t>> writesTo(const std::string& path) const;
  void clearWrites();
  std::size_t queued(const std::string& path) const;             // fed reports not read yet
  int openHandles(const std::string& path) const;                // handles open now
  int opens(const std::string& path) const;                      // handles ever opened
  std::vector<int> readTimeouts(const std::string& path) const;  // timeout of every read
  bool hasReaderWaiting(const std::string& path) const;          // a read is blocked on this device now
  int listings() const;                                          // device lists taken by any back-end

 private:
  struct Device;
  class Backend;
  class Handle;
  friend class Backend;
  friend class Handle;

  std::shared_ptr<Device> device(const std::string& path) const;

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::map<std::string, std::shared_ptr<Device>> attached_;
  std::vector<Write> writes_;
  std::vector<Backend*> backends_;
  std::map<std::string, std::shared_ptr<Device>> byPath_;  // last device seen at each path
  std::uint64_t nextInstance_ = 1;
  int failThreadStarts_ = 0;
  int listings_ = 0;
  velmora_test::HidBackendScope scope_;  // last: installed once the world is whole
};
