/*
 * Simulates a HID bus behind HidBackend and stacks the factories that choose a back-end.
 * HidBackendScope keeps a process-wide list of live scopes and, when the newest ends, installs the
 * one below it. SimHid holds its devices in attached_ (present now) and byPath_ (last seen at each
 * path), all guarded by m_; every back-end its factory makes registers in backends_, and every
 * handle shares its Device, so the record outlives a detach. Readers block on cv_, which feed,
 * detach and a taken report signal; a write runs duringWrite outside the lock, then records itself
 * in writes_ under it.
 */
#include "SimHidBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace velmora_test {
namespace {
// Newest last. A function's own static: the scopes that the test defaults keep to the end of the
// process are ended before it.
std::vector<const HidBackendScope*>& liveScopes() {
  static std::vector<const HidBackendScope*> scopes;
  return scopes;
}
}  // namespace

HidBackendScope::HidBackendScope(HidBackend::Factory f) : factory_(std::move(f)) {
  liveScopes().push_back(this);
  HidBackend::setFactory(factory_);
}

HidBackendScope::~HidBackendScope() {
  auto& scopes = liveScopes();
  // Only the newest scope's end changes the factory; an older one ending just leaves the list,
  // since a newer factory is in place. With none left an empty Factory is set.
  const bool newest = scopes.back() == this;
  scopes.erase(std::find(scopes.begin(), scopes.end(), this));
  if (newest) HidBackend::setFactory(scopes.empty() ? HidBackend::Factory() : scopes.back()->factory_);
}

namespace {
SimHid* defaultBus = nullptr;
}  // namespace

void InstallHidDefaults() {
  // A function static: the bus lives to the end of the process, and its scope sits under every
  // scope made later. A second call keeps the same bus.
  static SimHid bus;
  defaultBus = &bus;
}

::SimHid* DefaultHidBus() { return defaultBus; }

}  // namespace velmora_test

// The record shared by attached_, byPath_ and every handle opened on it; a detach sets attached to
// false, so handles still holding it fail their reads.
struct SimHid::Device {
  std::string path;
  std::uint64_t instance = 0;
  DeviceSpec desc;
  bool attached = true;
  int openError = 0;  // errno of every open while not 0
  int failWrites = 0, failReads = 0;
  int openHandles = 0, opens = 0, readersWaiting = 0;
  std::deque<std::vector<std::uint8_t>> input;
  std::vector<int> readTimeouts;
};

class SimHid::Handle final : public HidHandle {
 public:
  Handle(SimHid* w, std::shared_ptr<Device> d) : w_(w), d_(std::move(d)) {}
  ~Handle() override {
    std::lock_guard lk(w_->m_);
    // Paired with the increment in open, both under m_, so openHandles counts handles not yet
    // destroyed.
    --d_->openHandles;
  }

  int read(std::uint8_t* buf, std::size_t size, int timeoutMs) override {
    std::unique_lock lk(w_->m_);
    // Every read is recorded, failed ones included.
    d_->readTimeouts.push_back(timeoutMs);
    if (d_->failReads > 0) {
      --d_->failReads;
      return -1;
    }
    ++d_->readersWaiting;
    // Wakes on detach, on a queued report or at the timeout; the predicate guards against spurious
    // wakeups, and a timeout of 0 checks once without waiting.
    w_->cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return !d_->attached || !d_->input.empty(); });
    --d_->readersWaiting;
    // Detach comes before queued input: a device detached with reports still queued returns -1.
    if (!d_->attached) return -1;
    if (d_->input.empty()) return 0;
    std::vector<std::uint8_t> r = std::move(d_->input.front());
    d_->input.pop_front();
    w_->cv_.notify_all();
    // A report longer than the buffer is cut and its rest lost: an 8-byte report read into a
    // 4-byte buffer returns 4.
    const std::size_t n = std::min(size, r.size());
    // An empty report's vector has no storage: memcpy must not be handed its null pointer.
    if (n > 0) std::memcpy(buf, r.data(), n);
    return int(n);
  }

  int write(const std::uint8_t* data, std::size_t size) override {
    // A copy: the hook may replace itself.
    if (const auto hook = w_->duringWrite) hook(d_->path);
    std::lock_guard lk(w_->m_);
    Write rec{d_->path, std::vector<std::uint8_t>(data, data + size), true};
    // A detached device fails without using up failWrites; a failed write is still recorded, with
    // ok false.
    if (!d_->attached || d_->failWrites > 0) {
      if (d_->attached) --d_->failWrites;
      rec.ok = false;
    }
    w_->writes_.push_back(rec);
    return rec.ok ? int(size) : -1;
  }

 private:
  SimHid* w_;
  std::shared_ptr<Device> d_;
};

class SimHid::Backend final : public HidBackend {
 public:
  // relistMs is copied here, so changing it later affects only back-ends made afterwards.
  explicit Backend(SimHid* w) : w_(w), relistMs_(w->relistMs) {
    std::lock_guard lk(w_->m_);
    // Registered so notify reaches its callback; the destructor removes it again.
    w_->backends_.push_back(this);
  }
  ~Backend() override {
    std::lock_guard lk(w_->m_);
    w_->backends_.erase(std::remove(w_->backends_.begin(), w_->backends_.end(), this), w_->backends_.end());
  }

  // startFails is read when start is called, not when the back-end was made.
  bool start() override { return !w_->startFails; }

  std::vector<HidDeviceInfo> enumerate() override {
    std::lock_guard lk(w_->m_);
    ++w_->listings_;
    std::vector<HidDeviceInfo> out;
    // attached_ is ordered by path string, so "/sim/hidraw10" is listed before "/sim/hidraw2".
    for (const auto& [path, d] : w_->attached_) {
      HidDeviceInfo i;
      i.path = path;
      i.instance = d->instance;
      i.vendorId = d->desc.vendorId;
      i.productId = d->desc.productId;
      // With unreadable strings, serial, product and manufacturer stay empty while path, instance
      // and IDs are still given.
      if (d->desc.stringsReadable) {
        i.serial = d->desc.serial;
        i.product = d->desc.product;
        i.manufacturer = d->desc.manufacturer;
      }
      out.push_back(std::move(i));
    }
    return out;
  }

  std::unique_ptr<HidHandle> open(const std::string& path, std::string& error) override {
    std::lock_guard lk(w_->m_);
    const auto it = w_->attached_.find(path);
    // An unknown path fails with ENOENT, a device set to fail with its own errno; error gets that
    // code's standard message.
    if (it == w_->attached_.end() || it->second->openError) {
      error = std::generic_category().message(it == w_->attached_.end() ? ENOENT : it->second->openError);
      return nullptr;
    }
    // opens only grows; openHandles falls again as handles are destroyed.
    ++it->second->openHandles;
    ++it->second->opens;
    return std::make_unique<Handle>(w_, it->second);
  }

  std::vector<std::uint8_t> reportDescriptor(const std::string& path) override {
    std::lock_guard lk(w_->m_);
    const auto it = w_->attached_.find(path);
    // An unknown path gives an empty descriptor, the same as a device whose descriptor cannot be
    // read.
    return it == w_->attached_.end() ? std::vector<std::uint8_t>{} : it->second->desc.descriptor;
  }

  void setChangeCallback(std::function<void()> cb) override { callback = std::move(cb); }
  int relistIntervalMs() const override { return relistMs_; }

  std::thread startThread(std::function<void()> body) override {
    {
      std::lock_guard lk(w_->m_);
      if (w_->failThreadStarts_ > 0) {
        --w_->failThreadStarts_;
        // The same error std::thread throws when no thread can be started; the lock_guard's scope
        // ends before the base class starts a real thread.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
    }
    return HidBackend::startThread(std::move(body));
  }

  std::function<void()> callback;

 private:
  SimHid* w_;
  const int relistMs_;
};

std::vector<std::uint8_t> SimHid::ColourMusicDescriptor() {
  return {
      0x06, 0x00, 0xFF,  // Usage Page (Vendor Defined 0xFF00)
      0x09, 0x01,        // Usage (0x01)
      0xA1, 0x01,        // Collection (Application)
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x00,  //   Logical Maximum (255)
      0x75, 0x08,        //   Report Size (8)
      0x95, 0x08,        //   Report Count (8)
      0x09, 0x02,        //   Usage (0x02)
      0x81, 0x02,        //   Input (Data, Variable, Absolute): the status report
      0x95, 0x10,        //   Report Count (16)
      0x09, 0x03,        //   Usage (0x03)
      0x91, 0x02,        //   Output (Data, Variable, Absolute): the control report
      0xC0,              // End Collection
  };
}

SimHid::DeviceSpec SimHid::ColourMusicDevice() {
  DeviceSpec s;
  s.vendorId = 0xFAFA;
  s.productId = 0x0003;
  s.serial = u"CM-000417";
  s.product = u"Цветомузыкальное устройство";
  s.manufacturer = u"Velmora Labs";
  s.descriptor = ColourMusicDescriptor();
  return s;
}

SimHid::DeviceSpec SimHid::Mouse() {
  DeviceSpec s;
  s.vendorId = 0x046D;
  s.productId = 0xC077;
  s.product = u"USB Optical Mouse";
  s.manufacturer = u"Generic";
  s.descriptor = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19,
                  0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
                  0x95, 0x01, 0x75, 0x05, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09,
                  0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0, 0xC0};
  return s;
}

// Each call of the factory makes a new Backend over this bus; scope_ is declared last, so the
// factory is installed only once every other member exists.
SimHid::SimHid() : scope_([this] { return std::unique_ptr<HidBackend>(new Backend(this)); }) {}

SimHid::~SimHid() = default;

std::string SimHid::attach(const DeviceSpec& desc, bool doNotify) {
  std::string path;
  {
    std::lock_guard lk(m_);
    // Takes the lowest free number: with hidraw0 and hidraw2 attached, the next device gets
    // hidraw1.
    for (int n = 0;; ++n) {
      path = "/sim/hidraw" + std::to_string(n);
      if (!attached_.count(path)) break;
    }
    auto d = std::make_shared<Device>();
    d->path = path;
    // Instances keep growing across attaches, so a device attached again at a reused path is told
    // apart from the one before.
    d->instance = nextInstance_++;
    d->desc = desc;
    attached_[path] = d;
    // byPath_ is overwritten, so device(path) reaches the newest device at a path, even after it
    // was detached.
    byPath_[path] = d;
  }
  // The notice is sent after m_ is released, because notify locks m_ itself.
  if (doNotify) notify();
  return path;
}

void SimHid::detach(const std::string& path, bool doNotify) {
  {
    std::lock_guard lk(m_);
    const auto it = attached_.find(path);
    // Detaching a path with nothing attached throws, and so does a second detach of the same path.
    if (it == attached_.end()) throw std::logic_error("detach: nothing attached at " + path);
    it->second->attached = false;
    // The device leaves attached_ but stays in byPath_, so tests can still query its counters.
    attached_.erase(it);
  }
  // Wakes blocked readers so they return -1 at once instead of at their timeout.
  cv_.notify_all();
  if (doNotify) notify();
}

void SimHid::notify() {
  // The callbacks are copied under m_ and called after it is released, so a callback that lists
  // devices, which locks m_, does not deadlock.
  std::vector<std::function<void()>> callbacks;
  {
    std::lock_guard lk(m_);
    for (Backend* b : backends_)
      if (b->callback) callbacks.push_back(b->callback);
  }
  for (const auto& cb : callbacks) cb();
}

// Takes no lock: every caller shown holds m_ already. A path never attached throws.
std::shared_ptr<SimHid::Device> SimHid::device(const std::string& path) const {
  const auto it = byPath_.find(path);
  if (it == byPath_.end()) throw std::logic_error("no simulated device at " + path);
  return it->second;
}

void SimHid::feed(const std::string& path, std::vector<std::uint8_t> report) {
  {
    std::lock_guard lk(m_);
    // A detached device still takes reports here through byPath_, but its reads fail.
    device(path)->input.push_back(std::move(report));
  }
  cv_.notify_all();
}

void SimHid::setOpenFails(const std::string& path, bool fails, int err) {
  std::lock_guard lk(m_);
  // With fails false the error is cleared whatever err is.
  device(path)->openError = fails ? err : 0;
}

void SimHid::failNextThreadStarts(int count) {
  std::lock_guard lk(m_);
  // Sets the count rather than adding to it; failNextWrites and failNextReads do the same.
  failThreadStarts_ = count;
}

void SimHid::failNextWrites(const std::string& path, int count) {
  std::lock_guard lk(m_);
  device(path)->failWrites = count;
}

void SimHid::failNextReads(const std::string& path, int count) {
  std::lock_guard lk(m_);
  device(path)->failReads = count;
}

std::vector<SimHid::Write> SimHid::writes() const {
  std::lock_guard lk(m_);
  return writes_;
}

std::vector<std::vector<std::uint8_t>> SimHid::writesTo(const std::string& path) const {
  std::lock_guard lk(m_);
  std::vector<std::vector<std::uint8_t>> out;
  for (const Write& w : writes_)
    if (w.path == path) out.push_back(w.bytes);
  return out;
}

void SimHid::clearWrites() {
  std::lock_guard lk(m_);
  writes_.clear();
}

std::size_t SimHid::queued(const std::string& path) const {
  std::lock_guard lk(m_);
  return device(path)->input.size();
}

int SimHid::openHandles(const std::string& path) const {
  std::lock_guard lk(m_);
  return device(path)->openHandles;
}

int SimHid::opens(const std::string& path) const {
  std::lock_guard lk(m_);
  return device(path)->opens;
}

std::vector<int> SimHid::readTimeouts(const std::string& path) const {
  std::lock_guard lk(m_);
  return device(path)->readTimeouts;
}

bool SimHid::hasReaderWaiting(const std::string& path) const {
  std::lock_guard lk(m_);
  return device(path)->readersWaiting > 0;
}

int SimHid::listings() const {
  std::lock_guard lk(m_);
  return listings_;
}
