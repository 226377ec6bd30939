#include "hid/HidDeviceController.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hid/HidDescriptor.h"
#include "hid/HidTestAccess.h"

namespace {
// The reading thread's slice: a stop request is noticed within this time.
constexpr int kReadSliceMs = 100;
// hidraw hands out at most this much per report.
constexpr std::size_t kReadBufferSize = 16384;
constexpr int kMaxStringChars = 254;

QString deviceString(const std::u16string& s) {
  const auto n = std::min<std::size_t>(s.size(), kMaxStringChars);
  return QString::fromUtf16(s.data(), qsizetype(n));
}

// What one reading thread and the UI thread share; everything in it is guarded by m.
struct HandOver {
  std::mutex m;
  std::condition_variable cv;
  bool stop = false;
  enum State { Idle, Waiting, Delivering } state = Idle;
  std::vector<std::uint8_t> report;
  bool readFailed = false;  // asks the UI thread for a device pass
};

class ListedDevice final : public HidDevice {
 public:
  ListedDevice(const HidDeviceInfo& i, const HidReportLayout& l)
      : info(i),
        serial(deviceString(i.serial)),
        product(deviceString(i.product)),
        vendor(deviceString(i.manufacturer)),
        layout(l) {}

  std::uint16_t VendorID() const override { return info.vendorId; }
  std::uint16_t ProductID() const override { return info.productId; }
  QString SerialNumber() const override { return serial; }
  QString ProductName() const override { return product; }
  QString VendorName() const override { return vendor; }
  std::uint16_t OutputReportLength() const override { return layout.outputReportLength; }

  bool WriteFile(const std::uint8_t* data, std::uint16_t toWrite, std::uint16_t& written) override {
    written = 0;
    if (!checkedOut || gone || !writer) return false;
    const int n = writer->write(data, toWrite);
    if (n < 0) return false;
    written = std::uint16_t(n);
    return n == toWrite;
  }

  const HidDeviceInfo info;
  const QString serial, product, vendor;
  const HidReportLayout layout;

  // UI thread only.
  bool gone = false;
  // A check-out failed: left out of the list from the next pass on, which then finds the device
  // as newly attached and offers it again. Kept until then so that the positions handed out by a
  // running enumeration stay valid.
  bool dropped = false;
  bool checkedOut = false;
  bool checkingIn = false;
  std::unique_ptr<HidHandle> writer;
  std::unique_ptr<HidHandle> reader;  // used by the reading thread while it runs
  std::shared_ptr<HandOver> handOver;
  std::thread thread;
};

// The reading thread: one report at a time, each handed to the UI thread and waited for.
void readLoop(HidHandle* handle, std::shared_ptr<HandOver> h, int wakeFd) {
  std::vector<std::uint8_t> buf(kReadBufferSize);
  const auto wake = [wakeFd] {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(wakeFd, &one, sizeof one);
  };
  bool failing = false;
  for (;;) {
    {
      std::lock_guard lk(h->m);
      if (h->stop) return;
    }
    const int n = handle->read(buf.data(), buf.size(), kReadSliceMs);
    std::unique_lock lk(h->m);
    if (h->stop) return;
    if (n < 0) {
      // Most likely the device has gone: ask for a pass once, then keep trying a slice apart,
      // so a passing fault does not end the input for good.
      if (!failing) {
        failing = true;
        h->readFailed = true;
        wake();
      }
      h->cv.wait_for(lk, std::chrono::milliseconds(kReadSliceMs), [&] { return h->stop; });
      continue;
    }
    failing = false;
    if (n == 0) continue;
    h->report.assign(buf.begin(), buf.begin() + n);
    h->state = HandOver::Waiting;
    wake();
    h->cv.wait(lk, [&] { return h->state == HandOver::Idle || h->stop; });
  }
}
}  // namespace

struct HidDeviceController::Impl {
  HidDeviceController* q;
  std::unique_ptr<HidBackend> backend;
  bool started = false;
  std::vector<std::shared_ptr<ListedDevice>> list;
  // Devices that have gone while checked out: kept until the panel checks them in.
  std::vector<std::shared_ptr<ListedDevice>> orphans;
  int wakeFd = -1;
  QSocketNotifier* wakeNotifier = nullptr;
  QTimer* relist = nullptr;
  bool firstPass = true, passQueued = false, inPass = false, passAgain = false;
  // A pass found a device that went or came and has not yet raised OnDeviceChange for it (a
  // handler threw before it could): the next pass raises it.
  bool changePending = false;
  // Attached devices whose failed open has been told on standard error, once each.
  std::set<std::pair<std::string, std::uint64_t>> unopenedTold;

  explicit Impl(HidDeviceController* c) : q(c) {}

  std::shared_ptr<ListedDevice> find(const HidDevice* dev) const {
    for (const auto* v : {&list, &orphans})
      for (const auto& p : *v)
        if (p.get() == dev) return p;
    return nullptr;
  }

  bool anyCheckedOut() const {
    for (const auto* v : {&list, &orphans})
      for (const auto& p : *v)
        if (p->checkedOut) return true;
    return false;
  }

  void schedulePass() {
    if (!started || passQueued) return;
    passQueued = true;
    QMetaObject::invokeMethod(
        q, [this] { runPass(); }, Qt::QueuedConnection);
  }

  void updateRelist() {
    if (!relist) return;
    const bool want = !firstPass && !anyCheckedOut();
    if (want && !relist->isActive()) relist->start();
    if (!want && relist->isActive()) relist->stop();
  }

  // Says once per attached device why it cannot be opened: a missing udev rule ("Permission
  // denied") is then told from a device that is not there.
  void tellUnopened(const HidDeviceInfo& info, const std::string& error) {
    if (!unopenedTold.emplace(info.path, info.instance).second) return;
    const QByteArray app = QCoreApplication::applicationName().toLocal8Bit();
    std::fprintf(stderr, "%s%sHID device %s (%04x:%04x) cannot be opened: %s\n", app.constData(),
                 app.isEmpty() ? "" : ": ", info.path.c_str(), unsigned(info.vendorId), unsigned(info.productId),
                 error.c_str());
    std::fflush(stderr);
  }

  // Listing opens each new device once, as check-out will; one that cannot be opened stays out
  // of the list, so a later pass finds it as new once access is granted.
  bool canOpen(const HidDeviceInfo& info) {
    std::string error;
    if (backend->open(info.path, error)) return true;
    tellUnopened(info, error);
    return false;
  }

  void runPass() {
    passQueued = false;
    if (inPass) {
      passAgain = true;
      return;
    }
    inPass = true;
    // A handler may throw (the panel's error message shows it): passes must go on afterwards.
    const auto endPass = qScopeGuard([this] {
      inPass = false;
      updateRelist();
      if (std::exchange(passAgain, false)) schedulePass();
    });

    std::vector<HidDeviceInfo> found = backend->enumerate();
    const auto sameDevice = [](const HidDeviceInfo& a, const HidDeviceInfo& b) {
      return a.path == b.path && a.instance == b.instance;
    };
    for (auto it = unopenedTold.begin(); it != unopenedTold.end();) {
      const bool attached = std::any_of(found.begin(), found.end(), [&](const HidDeviceInfo& i) {
        return i.path == it->first && i.instance == it->second;
      });
      it = attached ? std::next(it) : unopenedTold.erase(it);
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& dev) { return dev->dropped; }), list.end());

    std::vector<std::shared_ptr<ListedDevice>> gone;
    for (const auto& dev : list) {
      const bool present =
          std::any_of(found.begin(), found.end(), [&](const HidDeviceInfo& i) { return sameDevice(i, dev->info); });
      if (!present) {
        dev->gone = true;  // writes fail at once from here on
        gone.push_back(dev);
      }
    }
    if (!gone.empty()) changePending = true;
    for (const auto& dev : gone) {
      // Off the list before it is told, so that a handler that throws leaves none to tell twice.
      list.erase(std::remove(list.begin(), list.end(), dev), list.end());
      if (dev->checkedOut) orphans.push_back(dev);
      if (q->OnDeviceUnplug) q->OnDeviceUnplug(dev.get());
    }

    for (const HidDeviceInfo& info : found) {
      const bool known =
          std::any_of(list.begin(), list.end(), [&](const auto& dev) { return sameDevice(dev->info, info); });
      if (known || !canOpen(info)) continue;
      const std::vector<std::uint8_t> desc = backend->reportDescriptor(info.path);
      list.push_back(std::make_shared<ListedDevice>(info, ParseReportDescriptor(desc.data(), desc.size())));
      changePending = true;
    }

    const bool first = firstPass;
    firstPass = false;
    if (std::exchange(changePending, false) || first)
      if (q->OnDeviceChange) q->OnDeviceChange();
  }

  void wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(wakeFd, &one, sizeof one);
  }

  // Runs on the UI thread when a reading thread has a report or a read error to tell of.
  void onWake() {
    std::uint64_t count;
    [[maybe_unused]] auto r = ::read(wakeFd, &count, sizeof count);
    // A handler may check devices in or out: walk a snapshot, each device kept alive by it.
    std::vector<std::shared_ptr<ListedDevice>> devices(list);
    devices.insert(devices.end(), orphans.begin(), orphans.end());
    bool wantPass = false;
    for (const auto& dev : devices) {
      if (!dev->handOver) continue;
      std::lock_guard lk(dev->handOver->m);
      wantPass |= std::exchange(dev->handOver->readFailed, false);
    }
    if (wantPass) schedulePass();
    // The wake-ups are used up: when a handler throws, the reports of the devices after it would
    // wait for good.
    const auto again = qScopeGuard([this] {
      if (std::uncaught_exceptions() > 0) wake();
    });
    for (const auto& dev : devices)
      if (const std::shared_ptr<HandOver> h = dev->handOver) deliver(dev, h);
  }

  // Hands a waiting report to OnDeviceData and lets the reading thread go on.
  void deliver(const std::shared_ptr<ListedDevice>& dev, const std::shared_ptr<HandOver>& h) {
    std::vector<std::uint8_t> report;
    {
      std::lock_guard lk(h->m);
      if (h->state != HandOver::Waiting) return;
      h->state = HandOver::Delivering;
      report.swap(h->report);
    }
    // Also when the handler throws: the reading thread waits for this before it reads again.
    const auto done = qScopeGuard([&h] {
      {
        std::lock_guard lk(h->m);
        h->state = HandOver::Idle;
      }
      h->cv.notify_all();
    });
    if (q->OnDeviceData) {
      // Without report IDs the kernel leaves the ID byte out; the panel still gets ID 0.
      const bool ids = dev->layout.usesReportIds && !report.empty();
      const std::uint8_t id = ids ? report[0] : 0;
      const std::uint8_t* data = report.data() + (ids ? 1 : 0);
      const std::size_t size = report.size() - (ids ? 1 : 0);
      q->OnDeviceData(dev.get(), id, data, std::uint16_t(std::min<std::size_t>(size, 0xFFFF)));
    }
  }

  void checkIn(const std::shared_ptr<ListedDevice>& dev, bool deliverWaiting) {
    // A handler that checks the same device in again, from inside the delivery below, leaves
    // the work to this call; the device stays checked out (so cannot be checked out anew)
    // until the thread is joined and its handles are closed.
    if (!dev->checkedOut || dev->checkingIn) return;
    dev->checkingIn = true;
    std::thread thread = std::move(dev->thread);
    const std::shared_ptr<HandOver> h = std::move(dev->handOver);
    // Whatever the delivery below lets through, the thread is joined and the device handed back.
    const auto finish = qScopeGuard([&] {
      if (thread.joinable()) thread.join();
      dev->reader.reset();
      dev->writer.reset();
      dev->checkedOut = false;
      dev->checkingIn = false;
      orphans.erase(std::remove(orphans.begin(), orphans.end(), dev), orphans.end());
    });
    if (h) {
      {
        std::lock_guard lk(h->m);
        h->stop = true;
      }
      h->cv.notify_all();
      // Once told to stop, the reading thread no longer waits for the UI thread, so the report
      // it was handing over is delivered here rather than waited for: no deadlock.
      if (deliverWaiting) deliver(dev, h);
    }
  }
};

HidDeviceController::HidDeviceController(QObject* parent) : QObject(parent), d(new Impl(this)) {
  d->backend = HidBackend::create();
  if (!d->backend || !d->backend->start()) return;
  d->started = true;

  d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (d->wakeFd >= 0) {
    d->wakeNotifier = new QSocketNotifier(d->wakeFd, QSocketNotifier::Read, this);
    connect(d->wakeNotifier, &QSocketNotifier::activated, this, [this] { d->onWake(); });
  }
  if (const int ms = d->backend->relistIntervalMs(); ms > 0) {
    d->relist = new QTimer(this);
    d->relist->setInterval(ms);
    connect(d->relist, &QTimer::timeout, this, [this] { d->schedulePass(); });
  }
  d->backend->setChangeCallback([this] { d->schedulePass(); });
  d->schedulePass();
}

HidDeviceController::~HidDeviceController() {
  OnDeviceData = nullptr;  // the panel is going: nothing more is delivered
  std::vector<std::shared_ptr<ListedDevice>> devices(d->list);
  devices.insert(devices.end(), d->orphans.begin(), d->orphans.end());
  for (const auto& dev : devices) d->checkIn(dev, false);
  if (d->backend) d->backend->setChangeCallback(nullptr);
  delete d->wakeNotifier;
  if (d->wakeFd >= 0) ::close(d->wakeFd);
}

int HidDeviceController::Enumerate() {
  // Offered from a snapshot: a handler that runs an event loop cannot pull the list from under us.
  const std::vector<std::shared_ptr<ListedDevice>> devices(d->list);
  int offered = 0;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (devices[i]->gone || devices[i]->dropped) continue;
    ++offered;
    if (OnEnumerate && !OnEnumerate(devices[i].get(), int(i))) break;
  }
  return offered;
}

bool HidDeviceController::CheckOutByIndex(HidDevice*& dev, int idx) {
  dev = nullptr;
  if (idx < 0 || std::size_t(idx) >= d->list.size()) return false;
  const std::shared_ptr<ListedDevice> p = d->list[std::size_t(idx)];
  if (p->checkedOut || p->gone || p->dropped) return false;

  // Everything is built in locals first: a failure at any step closes what was opened, and the
  // device leaves the list so that a later pass offers it again rather than keeping it as known.
  std::unique_ptr<HidHandle> writer, reader;
  std::shared_ptr<HandOver> handOver;
  std::thread thread;
  try {
    std::string error;
    writer = d->backend->open(p->info.path, error);
    if (writer) reader = d->backend->open(p->info.path, error);
    if (!reader) {
      d->tellUnopened(p->info, error);
      p->dropped = true;
      return false;
    }
    if (OnDeviceData && d->wakeFd >= 0) {
      handOver = std::make_shared<HandOver>();
      thread = d->backend->startThread([r = reader.get(), handOver, fd = d->wakeFd] { readLoop(r, handOver, fd); });
    }
  } catch (...) {
    p->dropped = true;
    throw;
  }

  p->writer = std::move(writer);
  p->reader = std::move(reader);
  p->handOver = std::move(handOver);
  p->thread = std::move(thread);
  p->checkedOut = true;
  dev = p.get();
  d->updateRelist();
  return true;
}

void HidDeviceController::CheckIn(HidDevice*& dev) {
  // dev stays set while a waiting report is delivered: the panel's handler may still write to it.
  const auto done = qScopeGuard([&] {
    dev = nullptr;
    d->updateRelist();
  });
  if (const std::shared_ptr<ListedDevice> p = d->find(dev)) d->checkIn(p, true);
}

bool HidTestAccess::ReportWaiting(const HidDeviceController& controller, const HidDevice* dev) {
  const std::shared_ptr<ListedDevice> p = controller.d->find(dev);
  if (!p || !p->handOver) return false;
  std::lock_guard lk(p->handOver->m);
  return p->handOver->state == HandOver::Waiting;
}
