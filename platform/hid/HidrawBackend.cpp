// The production back-end: hidapi's hidraw back-end for listing, strings, opening, reading and
// writing; libudev's monitor of subsystem "hidraw" for device-change notices; the report
// descriptor from the hidraw node, since hidapi 0.13 has no call for it.
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "hid/HidBackend.h"
#include "hid/Hidraw.h"

namespace {
HidBackend::Factory& factory() {
  static HidBackend::Factory f;
  return f;
}

// hidapi gives wchar_t text, which is UTF-32 on Linux.
std::u16string toUtf16(const wchar_t* s) {
  std::u16string out;
  if (!s) return out;
  for (; *s; ++s) {
    auto c = static_cast<char32_t>(*s);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

class HidrawHandle final : public HidHandle {
 public:
  explicit HidrawHandle(hid_device* d) : dev_(d) {}
  ~HidrawHandle() override { hid_close(dev_); }
  // A removed device makes poll report an error at once, so a read never outlives its slice.
  int read(std::uint8_t* buf, std::size_t size, int timeoutMs) override {
    return hid_read_timeout(dev_, buf, size, timeoutMs);
  }
  int write(const std::uint8_t* data, std::size_t size) override {
    if (size == 0) return 0;  // nothing to send; hidraw would refuse it anyway
    return hid_write(dev_, data, size);
  }

 private:
  hid_device* dev_;
};

class HidrawBackend final : public HidBackend {
 public:
  ~HidrawBackend() override {
    delete notifier_;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    if (started_) hid_exit();
  }

  bool start() override {
    if (hid_init() != 0) return false;
    started_ = true;
    udev_ = udev_new();
    if (!udev_) return true;  // no notices: the re-listing still finds the device
    // Where a udev daemon runs, its own events come after it has applied the rules (the access
    // the rule grants); with none, only the kernel's events arrive at all.
    bool daemon = false;
    if (udev_queue* queue = udev_queue_new(udev_)) {
      daemon = udev_queue_get_udev_is_active(queue) > 0;
      udev_queue_unref(queue);
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, daemon ? "udev" : "kernel");
    if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor_) >= 0) {
      notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
      QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { onNotice(); });
    } else if (monitor_) {
      udev_monitor_unref(monitor_);
      monitor_ = nullptr;
    }
    return true;
  }

  std::vector<HidDeviceInfo> enumerate() override {
    std::vector<HidDeviceInfo> out;
    hid_device_info* all = hid_enumerate(0, 0);
    std::set<std::string> seen;
    for (const hid_device_info* i = all; i; i = i->next) {
      if (!i->path || !seen.insert(i->path).second) continue;  // one entry per top-level usage
      HidDeviceInfo info;
      info.path = i->path;
      // devtmpfs makes a new inode for each node it creates: a device re-attached under the
      // same /dev/hidrawN between two passes is told from the one that went.
      struct stat st {};
      if (::stat(i->path, &st) == 0) info.instance = std::uint64_t(st.st_ino);
      info.vendorId = i->vendor_id;
      info.productId = i->product_id;
      info.serial = toUtf16(i->serial_number);
      info.product = toUtf16(i->product_string);
      info.manufacturer = toUtf16(i->manufacturer_string);
      out.push_back(std::move(info));
    }
    hid_free_enumeration(all);
    return out;
  }

  std::unique_ptr<HidHandle> open(const std::string& path, std::string& error) override {
    errno = 0;
    hid_device* dev = hid_open_path(path.c_str());
    if (dev) return std::make_unique<HidrawHandle>(dev);
    // hidapi leaves the open's errno in place; its own text, which also names the path, is the
    // fallback for a failure that set none.
    if (const int e = errno) {
      error = std::generic_category().message(e);
    } else if (const wchar_t* text = hid_error(nullptr)) {
      error = QString::fromStdU16String(toUtf16(text)).toStdString();
    } else {
      error = "unknown error";
    }
    return nullptr;
  }

  std::vector<std::uint8_t> reportDescriptor(const std::string& path) override {
    return ReadHidrawReportDescriptor(path);
  }

  void setChangeCallback(std::function<void()> cb) override { callback_ = std::move(cb); }

  // The safety net for a missed notice; only runs while no device is linked.
  int relistIntervalMs() const override { return 3000; }

 private:
  void onNotice() {
    while (udev_device* dev = udev_monitor_receive_device(monitor_)) udev_device_unref(dev);
    if (callback_) callback_();
  }

  bool started_ = false;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> callback_;
};
}  // namespace

std::vector<std::uint8_t> ReadHidrawReportDescriptor(const std::string& devnode, const std::string& sysfsRoot) {
  const std::string node = devnode.substr(devnode.find_last_of('/') + 1);
  // sysfs needs no access to the node itself, so the descriptor is known even without the rule.
  std::ifstream in(sysfsRoot + "/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
  if (in) {
    std::vector<std::uint8_t> desc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.good() || in.eof()) return desc;
  }
  std::vector<std::uint8_t> desc;
  const int fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return desc;
  int size = 0;
  hidraw_report_descriptor rd{};
  if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
    rd.size = std::uint32_t(size);
    if (::ioctl(fd, HIDIOCGRDESC, &rd) == 0) desc.assign(rd.value, rd.value + rd.size);
  }
  ::close(fd);
  return desc;
}

std::unique_ptr<HidBackend> makeHidrawBackend() { return std::make_unique<HidrawBackend>(); }

void HidBackend::setFactory(Factory f) { factory() = std::move(f); }

std::unique_ptr<HidBackend> HidBackend::create() { return factory() ? factory()() : makeHidrawBackend(); }
