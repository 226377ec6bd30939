// The HID controller over the simulated back-end: device passes, enumeration, check-out and
// check-in, the reading thread's hand-over, writes, and the faults of a real bus.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "MessageBoxes.h"
#include "SimHidBackend.h"
#include "StderrCapture.h"
#include "TestSupport.h"
#include "hid/HidDeviceController.h"
#include "hid/HidTestAccess.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

using velmora_test::MessageBoxes;
using velmora_test::pump;
using velmora_test::spinUntil;
using velmora_test::StderrCapture;
using velmora_test::waitUntil;

struct Report {
  HidDevice* dev;
  std::uint8_t id;
  Bytes data;
  bool operator==(const Report&) const = default;
};

class HidController : public ::testing::Test {
 protected:
  SimHid sim;  // declared first: outlives the controller, whose back-end points into it
  std::unique_ptr<HidDeviceController> ctl;
  std::vector<std::string> events;
  std::vector<Report> reports;
  std::function<void(HidDevice*)> onUnplug;  // besides logging
  std::function<void(const Report&)> onData;

  void make() {
    ctl = std::make_unique<HidDeviceController>();
    ctl->OnDeviceChange = [this] { events.push_back("change"); };
    ctl->OnDeviceUnplug = [this](HidDevice* d) {
      events.push_back("unplug");
      if (onUnplug) onUnplug(d);
    };
    ctl->OnDeviceData = [this](HidDevice* d, std::uint8_t id, const std::uint8_t* p, std::uint16_t n) {
      reports.push_back({d, id, Bytes(p, p + n)});
      if (onData) onData(reports.back());
    };
  }

  // What Enumerate offers: (vendor id, index) in order.
  std::vector<std::pair<int, int>> offered() {
    std::vector<std::pair<int, int>> out;
    ctl->OnEnumerate = [&](HidDevice* d, int idx) {
      out.emplace_back(d->VendorID(), idx);
      return true;
    };
    ctl->Enumerate();
    ctl->OnEnumerate = nullptr;
    return out;
  }

  HidDevice* checkOut(int idx) {
    HidDevice* dev = nullptr;
    EXPECT_TRUE(ctl->CheckOutByIndex(dev, idx));
    return dev;
  }

  void TearDown() override { ctl.reset(); }
};

SimHid::DeviceSpec deviceWith(std::uint16_t vid, Bytes descriptor) {
  SimHid::DeviceSpec s;
  s.vendorId = vid;
  s.productId = 1;
  s.descriptor = std::move(descriptor);
  return s;
}
}  // namespace

TEST_F(HidController, FirstPassIsPostedAndAlwaysEndsWithOneChange) {
  for (const bool withDevice : {false, true}) {
    SCOPED_TRACE(withDevice ? "device attached" : "nothing attached");
    events.clear();
    std::string path;
    if (withDevice) path = sim.attach(SimHid::ColourMusicDevice(), false);
    make();
    EXPECT_TRUE(events.empty()) << "the first pass waits for the event loop";
    // Any event loop runs it, a modal box's as well as the main one.
    QEventLoop nested;
    ctl->OnDeviceChange = [&] {
      events.push_back("change");
      nested.quit();
    };
    QTimer::singleShot(20000, &nested, &QEventLoop::quit);
    nested.exec();
    pump();
    EXPECT_EQ(events, std::vector<std::string>{"change"});
    EXPECT_EQ(offered().size(), withDevice ? 1u : 0u);
    ctl.reset();
    if (withDevice) sim.detach(path, false);
  }
}

TEST_F(HidController, BackendThatCannotStartListsNothingAndRaisesNothing) {
  sim.startFails = true;
  sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  sim.attach(SimHid::Mouse());
  pump();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(offered().empty());
  HidDevice* dev = reinterpret_cast<HidDevice*>(&sim);
  EXPECT_FALSE(ctl->CheckOutByIndex(dev, 0));
  EXPECT_EQ(dev, nullptr);
}

TEST_F(HidController, PassesReportWhatWentAndCameKeepingKnownPositions) {
  const std::string a = sim.attach(deviceWith(0xA, {}), false);
  make();
  pump();
  events.clear();

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> events;
    std::vector<std::pair<int, int>> list;  // (vendor, index) offered afterwards
  };
  std::string b, c;
  const Step steps[] = {
      {"B attached", [&] { b = sim.attach(deviceWith(0xB, {})); }, {"change"}, {{0xA, 0}, {0xB, 1}}},
      {"a notice without a change", [&] { sim.notify(); }, {}, {{0xA, 0}, {0xB, 1}}},
      {"A removed: B moves up", [&] { sim.detach(a); }, {"unplug", "change"}, {{0xB, 0}}},
      {"C takes A's old node: appended",
       [&] { c = sim.attach(deviceWith(0xC, {})); },
       {"change"},
       {{0xB, 0}, {0xC, 1}}},
      {"C replaced at the same node within one pass",
       [&] {
         sim.detach(c, false);
         c = sim.attach(deviceWith(0xC, {}));
       },
       {"unplug", "change"},
       {{0xB, 0}, {0xC, 1}}},
      {"both removed: every unplug first",
       [&] {
         sim.detach(b, false);
         sim.detach(c);
       },
       {"unplug", "unplug", "change"},
       {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    events.clear();
    s.act();
    pump();
    EXPECT_EQ(events, s.events);
    EXPECT_EQ(offered(), s.list);
  }
}

TEST_F(HidController, PassesNeverNest) {
  const std::string a = sim.attach(SimHid::Mouse(), false);
  make();
  pump();
  int depth = 0, deepest = 0;
  ctl->OnDeviceChange = [&] { events.push_back("change"); };
  onUnplug = [&](HidDevice*) {
    ++depth;
    deepest = std::max(deepest, depth);
    // A notice that comes while a handler runs an event loop of its own (a message box).
    sim.attach(SimHid::ColourMusicDevice());
    pump();
    --depth;
  };
  events.clear();
  sim.detach(a);
  pump();
  EXPECT_EQ(deepest, 1);
  // The second pass came after the first, not inside it.
  EXPECT_EQ(events, (std::vector<std::string>{"unplug", "change", "change"}));
  EXPECT_EQ(offered(), (std::vector<std::pair<int, int>>{{0xFAFA, 0}}));
}

TEST_F(HidController, EnumerateStopsWhenTheHandlerSaysSo) {
  for (int v = 1; v <= 3; ++v) sim.attach(deviceWith(std::uint16_t(v), {}), false);
  make();
  pump();
  std::vector<int> seen;
  ctl->OnEnumerate = [&](HidDevice* d, int idx) {
    seen.push_back(idx);
    return d->VendorID() != 2;
  };
  EXPECT_EQ(ctl->Enumerate(), 2);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST_F(HidController, CheckOutByIndexEmptiesFirstAndRefusesWhatItCannotHandOut) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  const std::string locked = sim.attach(SimHid::Mouse(), false);
  make();
  pump();
  sim.setOpenFails(locked, true);  // listed, then its node lost access (a udev rule applied late)
  HidDevice* held = checkOut(0);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(sim.openHandles(ours), 2) << "reader and writer each have a handle";

  struct Case {
    const char* what;
    int idx;
  };
  for (const Case& c : {Case{"below the list", -1}, Case{"past the end", 2}, Case{"already checked out", 0},
                        Case{"cannot be opened", 1}}) {
    SCOPED_TRACE(c.what);
    HidDevice* dev = held;  // a stale value must not survive
    EXPECT_FALSE(ctl->CheckOutByIndex(dev, c.idx));
    EXPECT_EQ(dev, nullptr);
  }
  EXPECT_EQ(sim.openHandles(locked), 0);

  // Checked in, the device stays listed at its place and can be checked out again; the one
  // that could not be opened is left out until a pass finds it again.
  ctl->CheckIn(held);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(sim.openHandles(ours), 0);
  EXPECT_EQ(offered(), (std::vector<std::pair<int, int>>{{0xFAFA, 0}}));
  held = checkOut(0);
  EXPECT_NE(held, nullptr);
  sim.setOpenFails(locked, false);
  sim.notify();
  pump();
  EXPECT_EQ(offered(), (std::vector<std::pair<int, int>>{{0xFAFA, 0}, {0x046D, 1}}));
  EXPECT_NE(checkOut(1), nullptr) << "once the node can be opened";
}

TEST_F(HidController, DeviceThatCannotBeOpenedIsLeftOutUntilItOpens) {
  struct Case {
    const char* what;
    int relistMs;  // 0: found by a device notice
  };
  for (const Case& c : {Case{"found by a device notice", 0}, Case{"found by the re-listing", 10}}) {
    SCOPED_TRACE(c.what);
    sim.relistMs = c.relistMs;
    const std::string mouse = sim.attach(SimHid::Mouse(), false);
    const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
    sim.setOpenFails(ours, true);  // attached before its udev rule gave access
    StderrCapture err;
    events.clear();
    make();
    pump();
    // Later passes while it still cannot be opened: it is not offered and nothing changed.
    sim.notify();
    pump();
    const int listed = sim.listings();
    if (c.relistMs) {
      ASSERT_TRUE(waitUntil([&] { return sim.listings() >= listed + 3; }));
    }
    EXPECT_EQ(events, std::vector<std::string>{"change"}) << "the first pass only";
    EXPECT_EQ(offered(), (std::vector<std::pair<int, int>>{{0x046D, 0}}));

    // Access granted: a pass finds it as newly attached, after the devices it knew.
    sim.setOpenFails(ours, false);
    if (!c.relistMs) sim.notify();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    pump();
    EXPECT_EQ(events, (std::vector<std::string>{"change", "change"})) << "never unplugged";
    EXPECT_EQ(offered(), (std::vector<std::pair<int, int>>{{0x046D, 0}, {0xFAFA, 1}}));
    EXPECT_NE(checkOut(1), nullptr);
    EXPECT_EQ(err.unopenedLines(), std::vector<std::string>{"Velmora: HID device " + ours +
                                                            " (fafa:0003) cannot be opened: Permission denied"});
    ctl.reset();
    sim.detach(mouse, false);
    sim.detach(ours, false);
  }
}

TEST_F(HidController, WhyADeviceCannotBeOpenedIsSaidOncePerAttachedNode) {
  const std::string denied = sim.attach(SimHid::ColourMusicDevice(), false);
  const std::string busy = sim.attach(SimHid::Mouse(), false);
  sim.setOpenFails(denied, true, EACCES);
  sim.setOpenFails(busy, true, EBUSY);
  StderrCapture err;
  make();
  pump();
  for (int i = 0; i < 3; ++i) {
    sim.notify();
    pump();
  }
  // Another device at the same node is told of again.
  sim.detach(denied, false);
  ASSERT_EQ(sim.attach(SimHid::ColourMusicDevice(), false), denied);
  sim.setOpenFails(denied, true, ENODEV);
  sim.notify();
  pump();
  EXPECT_TRUE(offered().empty());
  EXPECT_EQ(err.unopenedLines(),
            (std::vector<std::string>{
                "Velmora: HID device " + denied + " (fafa:0003) cannot be opened: Permission denied",
                "Velmora: HID device " + busy + " (046d:c077) cannot be opened: Device or resource busy",
                "Velmora: HID device " + denied + " (fafa:0003) cannot be opened: No such device",
            }));
}

TEST_F(HidController, CheckOutThatCannotOpenLeavesTheListUntilAPassFindsTheDeviceAgain) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  events.clear();
  // Listed fine, but access went before the check-out.
  sim.setOpenFails(ours, true);
  StderrCapture err;
  HidDevice* dev = nullptr;
  EXPECT_FALSE(ctl->CheckOutByIndex(dev, 0));
  EXPECT_EQ(sim.openHandles(ours), 0);
  EXPECT_TRUE(offered().empty()) << "not kept as known";
  EXPECT_EQ(ctl->Enumerate(), 0);
  sim.notify();
  pump();
  EXPECT_TRUE(events.empty()) << "still not openable: neither gone nor come";

  sim.setOpenFails(ours, false);
  sim.notify();
  pump();
  EXPECT_EQ(events, std::vector<std::string>{"change"});
  EXPECT_EQ(offered(), (std::vector<std::pair<int, int>>{{0xFAFA, 0}}));
  EXPECT_NE(checkOut(0), nullptr);
  EXPECT_EQ(err.unopenedLines().size(), 1u);
}

TEST_F(HidController, CheckOutWhoseThreadCannotStartThrowsAndLeavesNothingOpen) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  events.clear();
  const int opens = sim.opens(ours);
  sim.failNextThreadStarts(1);
  HidDevice* dev = reinterpret_cast<HidDevice*>(&sim);  // a stale value must not survive
  EXPECT_THROW(ctl->CheckOutByIndex(dev, 0), std::system_error);
  EXPECT_EQ(dev, nullptr);
  EXPECT_EQ(sim.opens(ours), opens + 2) << "reader and writer were opened";
  EXPECT_EQ(sim.openHandles(ours), 0) << "and closed again";
  EXPECT_TRUE(offered().empty());

  // The next pass offers it again, and it checks out with a working reading thread.
  sim.notify();
  pump();
  EXPECT_EQ(events, std::vector<std::string>{"change"});
  EXPECT_EQ(offered(), (std::vector<std::pair<int, int>>{{0xFAFA, 0}}));
  dev = checkOut(0);
  sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(waitUntil([&] { return reports.size() == 1; }));
}

TEST_F(HidController, AHandlerThatThrowsLeavesTheControllerWorking) {
  MessageBoxes shown;  // what reaches the application is its error message
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  const std::string mouse = sim.attach(SimHid::Mouse(), false);
  const std::string twin = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  HidDevice* dev = checkOut(0);
  HidDevice* twinDev = checkOut(2);
  events.clear();
  const char* throwIn = "";
  const auto maybeThrow = [&](const char* where) {
    if (std::string(throwIn) != where) return;
    throwIn = "";
    throw std::runtime_error(where);
  };
  ctl->OnDeviceChange = [&] {
    events.push_back("change");
    maybeThrow("change");
  };
  onUnplug = [&](HidDevice*) { maybeThrow("unplug"); };
  onData = [&](const Report& r) {
    if (r.dev == dev) maybeThrow("data");
  };
  {
    SCOPED_TRACE("OnDeviceChange: the next pass still runs");
    throwIn = "change";
    const std::string other = sim.attach(SimHid::Mouse());
    ASSERT_TRUE(waitUntil([&] { return shown.errors().size() == 1; }));
    sim.detach(other);
    pump();
    EXPECT_EQ(events, (std::vector<std::string>{"change", "unplug", "change"}));
  }
  {
    SCOPED_TRACE("OnDeviceUnplug: the change comes with the next pass, the removal is not told twice");
    events.clear();
    throwIn = "unplug";
    sim.detach(mouse);
    ASSERT_TRUE(waitUntil([&] { return shown.errors().size() == 2; }));
    pump();
    EXPECT_EQ(events, std::vector<std::string>{"unplug"});
    sim.notify();
    pump();
    EXPECT_EQ(events, (std::vector<std::string>{"unplug", "change"}));
  }
  {
    SCOPED_TRACE("OnDeviceData: every reading thread goes on");
    throwIn = "data";
    sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
    sim.feed(twin, {9, 9, 9, 9, 9, 9, 9, 9});
    // Both reports wait for one wake-up; the first one's handler throws.
    ASSERT_TRUE(spinUntil(
        [&] { return HidTestAccess::ReportWaiting(*ctl, dev) && HidTestAccess::ReportWaiting(*ctl, twinDev); }));
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 2; }));
    sim.feed(ours, {8, 7, 6, 5, 4, 3, 2, 1});
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports, (std::vector<Report>{{dev, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
                                            {twinDev, 0, {9, 9, 9, 9, 9, 9, 9, 9}},
                                            {dev, 0, {8, 7, 6, 5, 4, 3, 2, 1}}}));
  }
  {
    SCOPED_TRACE("OnDeviceData while checking in: the device is still handed back");
    throwIn = "data";
    sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(spinUntil([&] { return HidTestAccess::ReportWaiting(*ctl, dev); }));
    EXPECT_THROW(ctl->CheckIn(dev), std::runtime_error);
    EXPECT_EQ(dev, nullptr);
    EXPECT_EQ(sim.openHandles(ours), 0);
    EXPECT_NE(checkOut(0), nullptr);
  }
  std::vector<QString> texts;
  for (const velmora_test::ErrorBox& b : shown.errors()) texts.push_back(b.text);
  EXPECT_EQ(texts, (std::vector<QString>{"change", "unplug", "data"}));
}

TEST_F(HidController, StringsAreUtf16CutAt254AndEmptyWhenUnreadable) {
  SimHid::DeviceSpec longOne = SimHid::ColourMusicDevice();
  longOne.product = std::u16string(300, u'Ж');
  longOne.manufacturer = u"Verlag \U0001F3B5";  // beyond the basic plane: a surrogate pair
  SimHid::DeviceSpec mute = SimHid::ColourMusicDevice();
  mute.stringsReadable = false;
  sim.attach(longOne, false);
  sim.attach(mute, false);
  make();
  pump();
  std::vector<std::vector<QString>> strings;
  ctl->OnEnumerate = [&](HidDevice* d, int) {
    strings.push_back({d->SerialNumber(), d->ProductName(), d->VendorName()});
    return true;
  };
  ctl->Enumerate();
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0][0], QStringLiteral("CM-000417"));
  EXPECT_EQ(strings[0][1], QString(254, QChar(u'Ж')));
  EXPECT_EQ(strings[0][2], QString::fromUtf8("Verlag \xF0\x9F\x8E\xB5"));
  EXPECT_EQ(strings[1], (std::vector<QString>{QString(), QString(), QString()}));
}

TEST_F(HidController, OutputReportLengthComesFromTheDescriptor) {
  struct Case {
    const char* what;
    Bytes desc;
    int len;
  };
  const Bytes ours = SimHid::ColourMusicDescriptor();
  const Case cases[] = {
      {"colour-music device", ours, 17},
      {"descriptor unreadable", {}, 0},
      {"descriptor truncated", Bytes(ours.begin(), ours.end() - 3), 0},
      {"input only", SimHid::Mouse().descriptor, 0},
  };
  for (const Case& c : cases) sim.attach(deviceWith(1, c.desc), false);
  make();
  pump();
  std::vector<int> lengths;
  ctl->OnEnumerate = [&](HidDevice* d, int) {
    lengths.push_back(d->OutputReportLength());
    return true;
  };
  ctl->Enumerate();
  ASSERT_EQ(lengths.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lengths[i], cases[i].len) << cases[i].what;
}

TEST_F(HidController, ReportsArriveOneAtATimeWithTheirReportId) {
  SimHid::DeviceSpec withIds = deviceWith(0xB, {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x03, 0x85,
                                                0x05, 0x09, 0x01, 0x81, 0x02, 0xC0});
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  const std::string other = sim.attach(withIds, false);
  make();
  pump();
  HidDevice* a = checkOut(0);
  HidDevice* b = checkOut(1);
  // While OnDeviceData runs, the reading thread has not read the next report.
  std::vector<std::size_t> unreadDuringHandler;
  onData = [&](const Report& r) {
    if (r.dev == a) unreadDuringHandler.push_back(sim.queued(ours));
  };
  sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
  sim.feed(ours, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  sim.feed(other, {5, 0xA, 0xB, 0xC});
  ASSERT_TRUE(waitUntil([&] { return reports.size() == 3; }));
  std::vector<Report> fromA, fromB;
  for (const Report& r : reports) (r.dev == a ? fromA : fromB).push_back(r);
  // Without report IDs the bytes come as read, under ID 0; with them the first byte is the ID.
  EXPECT_EQ(fromA, (std::vector<Report>{{a, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, {a, 0, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}}}));
  EXPECT_EQ(fromB, (std::vector<Report>{{b, 5, {0xA, 0xB, 0xC}}}));
  EXPECT_EQ(unreadDuringHandler, (std::vector<std::size_t>{1, 0}));
  // The thread waits in slices, so that a stop is seen soon.
  ASSERT_TRUE(waitUntil([&] { return sim.readTimeouts(ours).size() >= 4; }));
  for (int t : sim.readTimeouts(ours)) EXPECT_EQ(t, 100);
}

TEST_F(HidController, CheckInDeliversTheReportInHandOverAndReturns) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  HidDevice* dev = checkOut(0);
  bool inCheckIn = false;
  std::vector<bool> deliveredInCheckIn;
  onData = [&](const Report&) { deliveredInCheckIn.push_back(inCheckIn); };
  sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
  // No event loop runs: the reading thread is stuck handing the report over.
  ASSERT_TRUE(spinUntil([&] { return HidTestAccess::ReportWaiting(*ctl, dev); }));
  inCheckIn = true;
  ctl->CheckIn(dev);
  inCheckIn = false;
  EXPECT_EQ(dev, nullptr);
  EXPECT_EQ(deliveredInCheckIn, std::vector<bool>{true});
  EXPECT_EQ(sim.openHandles(ours), 0);
  pump();
  EXPECT_EQ(reports.size(), 1u) << "delivered once, not again from the queue";
}

TEST_F(HidController, HandlerMayCheckTheDeviceInWhileItsReportIsDelivered) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  HidDevice* dev = checkOut(0);
  onData = [&](const Report&) { ctl->CheckIn(dev); };
  sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
  sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(waitUntil([&] { return dev == nullptr; }));
  EXPECT_EQ(sim.openHandles(ours), 0);
  pump();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(HidController, ReadErrorDeliversNothingAndReadingGoesOn) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  checkOut(0);
  events.clear();
  sim.failNextReads(ours, 3);
  ASSERT_TRUE(waitUntil([&] { return sim.readTimeouts(ours).size() >= 4; }));
  pump();
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(events.empty()) << "the device is still there: the pass finds no change";
  sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(waitUntil([&] { return reports.size() == 1; }));
}

// A read of no bytes is hidraw's answer to an empty report: nothing to hand over, and the
// report behind it still comes.
TEST_F(HidController, EmptyReportDeliversNothingAndReadingGoesOn) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  HidDevice* dev = checkOut(0);
  sim.feed(ours, {});
  sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(waitUntil([&] { return reports.size() == 1; }));
  pump();
  EXPECT_EQ(reports, (std::vector<Report>{{dev, 0, {1, 2, 3, 4, 5, 6, 7, 8}}}));
  EXPECT_EQ(sim.queued(ours), 0u);
}

TEST_F(HidController, UnplugWhileTheThreadWaitsForInput) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  HidDevice* dev = checkOut(0);
  onUnplug = [&](HidDevice*) { ctl->CheckIn(dev); };  // the panel releases its link
  ASSERT_TRUE(waitUntil([&] { return sim.hasReaderWaiting(ours); }));
  events.clear();
  sim.detach(ours);
  ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"unplug", "change"}));
  EXPECT_EQ(dev, nullptr);
  EXPECT_EQ(sim.openHandles(ours), 0);
  EXPECT_TRUE(offered().empty());
}

TEST_F(HidController, WritesGoThroughTheirOwnHandleAndFailCleanly) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  HidDevice* dev = checkOut(0);
  ASSERT_TRUE(waitUntil([&] { return sim.hasReaderWaiting(ours); }));
  const Bytes report = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::uint16_t written = 99;
  // A read is pending on the reader's handle; the write does not wait for it.
  EXPECT_TRUE(dev->WriteFile(report.data(), 17, written));
  EXPECT_EQ(written, 17);

  sim.failNextWrites(ours, 1);
  EXPECT_FALSE(dev->WriteFile(report.data(), 17, written));
  EXPECT_EQ(written, 0);
  EXPECT_TRUE(dev->WriteFile(report.data(), 8, written));
  EXPECT_TRUE(dev->WriteFile(report.data(), 0, written)) << "an empty write is still a write";

  // Unplugged in the middle of a write.
  sim.duringWrite = [&](const std::string& p) { sim.detach(p); };
  EXPECT_FALSE(dev->WriteFile(report.data(), 17, written));
  sim.duringWrite = nullptr;
  pump();
  // Found gone by the pass (the panel did not release it here): later writes fail at once.
  const std::size_t before = sim.writes().size();
  EXPECT_FALSE(dev->WriteFile(report.data(), 17, written));
  EXPECT_EQ(sim.writes().size(), before);

  const std::vector<SimHid::Write> w = sim.writes();
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0].bytes, report);
  EXPECT_FALSE(w[1].ok);
  EXPECT_EQ(w[2].bytes, Bytes(report.begin(), report.begin() + 8));
  EXPECT_TRUE(w[3].bytes.empty());
  EXPECT_FALSE(w[4].ok);

  // A device that went while checked out is still handed back cleanly.
  ctl->CheckIn(dev);
  EXPECT_EQ(sim.openHandles(ours), 0);
}

TEST_F(HidController, DestroyedWithADeviceCheckedOutAndAReportWaiting) {
  const std::string ours = sim.attach(SimHid::ColourMusicDevice(), false);
  make();
  pump();
  HidDevice* dev = checkOut(0);
  sim.feed(ours, {1, 2, 3, 4, 5, 6, 7, 8});
  spinUntil([&] { return HidTestAccess::ReportWaiting(*ctl, dev); });
  ctl.reset();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(sim.openHandles(ours), 0);
}

// A bus that ends puts back the back-end that was in place before it, whatever order buses end
// in: a controller made afterwards stands on that one, never on the machine's own.
TEST(SimulatedBus, EndingABusPutsBackTheOneBefore) {
  int made = 0;
  const velmora_test::HidBackendScope before([&made] {
    ++made;
    return std::unique_ptr<HidBackend>();
  });
  auto older = std::make_unique<SimHid>();
  auto newer = std::make_unique<SimHid>();
  newer->attach(SimHid::ColourMusicDevice(), false);
  older.reset();  // not the newest: the newer bus stays in place
  {
    HidDeviceController ctl;
    pump();
    EXPECT_EQ(ctl.Enumerate(), 1);
  }
  newer.reset();
  const HidDeviceController after;
  EXPECT_EQ(made, 1);
}

// A controller whose test brings no bus stands on the test binary's own empty one, also after a
// test's bus has come and gone: never on the machine's HID devices.
TEST(SimulatedBus, WithoutABusOfItsOwnATestStandsOnTheDefaultOne) {
  SimHid* bus = velmora_test::DefaultHidBus();
  ASSERT_NE(bus, nullptr);
  for (const char* when : {"first", "after a bus of a test's own"}) {
    SCOPED_TRACE(when);
    const std::string path = bus->attach(SimHid::ColourMusicDevice(), false);
    const int listings = bus->listings();
    {
      HidDeviceController ctl;
      pump();
      EXPECT_EQ(ctl.Enumerate(), 1);
    }
    EXPECT_GT(bus->listings(), listings);
    bus->detach(path, false);
    const SimHid own;
  }
}

TEST(HidrawBackend, StartsHereAndListsEveryHidrawNode) {
  // The production back-end (hidapi + udev) on this machine: its first pass ends with the one
  // change event, and it lists exactly the hidraw nodes the kernel has that can be opened (none
  // where there is no HID support at all).
  const velmora_test::HidrawBackendScope machine;
  HidDeviceController ctl;
  int changes = 0;
  ctl.OnDeviceChange = [&] { ++changes; };
  ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
  pump();
  EXPECT_EQ(changes, 1);
  int nodes = 0;
  for (const QString& node :
       QDir("/sys/class/hidraw").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const int fd = ::open(("/dev/" + node.toStdString()).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    ::close(fd);
    ++nodes;
  }
  EXPECT_EQ(ctl.Enumerate(), nodes);
}
