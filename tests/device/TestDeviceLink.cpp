// The panel's side of the device link and of the manual and timed sliders, on a whole window
// over the simulated HID world: linking, input reports, removals, SendUSB's writes, and faults.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "DeviceReports.h"
#include "Locale.h"
#include "PanelHarness.h"
#include "PanelState.h"
#include "StderrCapture.h"
#include "hid/HidDeviceController.h"
#include "hid/HidTestAccess.h"
#include "main.h"

using namespace velmora_test;

namespace {

// Leading spaces are part of each text. Panel 1 of the status bar shows the link state, panel 0
// the firmware version and panel 2 the serial number, as the two Expect helpers read them.
const QString kNoDevice = QStringLiteral(" Не найдено HID устройство");
const QString kLinked = QStringLiteral(" Устройство подключено");
const QString kNoFirmware = QStringLiteral(" Версия ПО МК: ?");
const QString kNoSerial = QStringLiteral(" Серийный номер: ?");

// A status report's eight data bytes.
Bytes status(std::uint8_t r, std::uint8_t g, std::uint8_t y, std::uint8_t b, std::uint8_t delay = 0,
             std::uint8_t major = 1, std::uint8_t minor = 0) {
  // The first four bytes are the red, green, yellow and blue outputs, in the same order as
  // Positions(). Then come the delay byte, the firmware major and minor numbers, and a trailing
  // zero. The seven-byte cases below show that a report shorter than these eight bytes is ignored.
  return {r, g, y, b, delay, major, minor, 0};
}

// Only the report descriptor is replaced and the device's identity is kept, so the length SendUSB
// writes follows what the descriptor declares.
SimHid::DeviceSpec ourDeviceWith(Bytes descriptor) {
  SimHid::DeviceSpec s = SimHid::ColourMusicDevice();
  s.descriptor = std::move(descriptor);
  return s;
}

// The window over the simulated bus with no "set.dat": Settings start at zero. Every report
// handed to the panel is counted, so a test can wait for each one.
class DeviceLink : public PanelHarness {
 protected:
  // The window shown (activation) and its first device pass done; the device, if any, attached
  // by the test beforehand.
  void Start() {
    Create(false);
    // The count is zeroed before the hook is installed, so a test counts only reports from this
    // window.
    delivered = 0;
    // The panel's own handler is captured by value and called first. The wrapper only adds the
    // count, so delivered rises after the panel has finished with a report. The hook is installed
    // before show(), so reports from the first pass are counted too.
    auto panel = win->HidCtl->OnDeviceData;
    win->HidCtl->OnDeviceData = [this, panel](HidDevice* d, std::uint8_t id, const std::uint8_t* p, std::uint16_t n) {
      panel(d, id, p, n);
      ++delivered;
    };
    win->show();
    Settle();
  }
  // Feeds one input report and waits until the panel has handled it.
  void Deliver(const Bytes& report) {
    // The count is taken before feeding, so the wait is for exactly one more call. The wrapper
    // counts every report handed over, including one the panel ignores, so short reports do not
    // stall the wait.
    const int before = delivered;
    sim->feed(device, report);
    // An ASSERT failing in a helper returns only from the helper, not from the test that called
    // it.
    ASSERT_TRUE(waitUntil([&] { return delivered == before + 1; }));
  }

  QString Panel(int i) const { return win->StatusBar->panelText(i); }

  void ExpectNoDeviceStatus() {
    EXPECT_EQ(Panel(1), kNoDevice);
    EXPECT_EQ(Panel(0), kNoFirmware);
    EXPECT_EQ(Panel(2), kNoSerial);
    // With no link, the product and vendor labels are empty and LED1 is off.
    EXPECT_EQ(win->lblPRD->text(), QString());
    EXPECT_EQ(win->lblMAN->text(), QString());
    EXPECT_FALSE(win->LED1->status());
  }

  void ExpectLinkedStatus(const QString& serial = QStringLiteral("CM-000417")) {
    EXPECT_EQ(Panel(1), kLinked);
    EXPECT_EQ(Panel(2), QStringLiteral(" Серийный номер: ") + serial);
    EXPECT_EQ(win->lblPRD->text(), QStringLiteral("Цветомузыкальное устройство"));
    // The manufacturer string is shown between double quotes, so unreadable strings leave just the
    // two quotes (see DeviceStringsShownAsTheyCame).
    EXPECT_EQ(win->lblMAN->text(), QStringLiteral("\"Velmora Labs\""));
    EXPECT_TRUE(win->LED1->status());
  }

  std::vector<int> Positions() const {
    // Red, green, yellow, blue: the same order as a status report's first four bytes, so the two
    // compare directly.
    return {win->tbR->position(), win->tbG->position(), win->tbY->position(), win->tbB->position()};
  }

  // Manual mode as its button leaves it, with the sliders loaded from these outputs.
  void EnterManual(std::uint8_t r, std::uint8_t g, std::uint8_t y, std::uint8_t b) {
    // The stored outputs are set before the click because manual mode loads the sliders from
    // Settings.
    Settings.ColorR = r;
    Settings.ColorG = g;
    Settings.ColorY = y;
    Settings.ColorB = b;
    // The button is put down first, as a real click would leave it, before its handler runs.
    win->cmdRuc->setDown(true);
    win->cmdRucClick();  // no "set.dat" to re-read: Settings stay as set here
    ASSERT_EQ(Mode, ModeManual);
  }

  int delivered = 0;
};
}  // namespace

TEST_F(DeviceLink, StartUpWithAndWithoutTheDevice) {
  for (const bool attached : {true, false}) {
    SCOPED_TRACE(attached ? "device attached" : "no device");
    // Each loop starts from a fresh simulated world, with the device attached before Start so the
    // first pass finds it.
    Restart();
    if (attached) device = sim->attach(SimHid::ColourMusicDevice(), false);
    Start();
    EXPECT_EQ(Mode, ModeAuto);
    if (attached) {
      ExpectLinkedStatus();
      EXPECT_EQ(Panel(0), kNoFirmware) << "until the first input report";
      EXPECT_EQ(win->cmdAvt->fontColor(), clRed);
      EXPECT_NE(win->linkedDevice(), nullptr);
      // Activation's send found no link yet; the link sends once, in automatic mode.
      ASSERT_EQ(Written().size(), 1u);
      EXPECT_EQ(Written()[0].size(), 17u);
      EXPECT_EQ(Reports()[0].Mode, ModeAuto);
    } else {
      ExpectNoDeviceStatus();
      EXPECT_NE(win->cmdAvt->fontColor(), clRed);
      EXPECT_EQ(win->linkedDevice(), nullptr);
      // The simulator's raw log is checked, not just the decoded reports: with no device nothing
      // is written at all.
      EXPECT_TRUE(sim->writes().empty());
    }
  }
}

TEST_F(DeviceLink, ForeignDevicesLeaveTheLinkedStatusAlone) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  SimHid::DeviceSpec sameVendor = SimHid::Mouse();
  // A device from the same vendor but another product is opened once to be listed, then closed. It
  // never becomes the link.
  sameVendor.vendorId = 0xFAFA;  // our vendor, another product
  const std::string other = sim->attach(sameVendor, false);
  sim->attach(SimHid::Mouse(), false);
  Start();
  ExpectLinkedStatus();
  EXPECT_EQ(sim->opens(other), 1) << "opened only to be listed";
  EXPECT_EQ(sim->openHandles(other), 0);
  // The only report goes to the linked device.
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(DeviceLink, AnotherDeviceAttachedWhileLinkedKeepsTheLink) {
  struct Case {
    const char* what;
    bool manual;
  };
  for (const Case& c : {Case{"automatic mode", false}, Case{"manual mode", true}}) {
    SCOPED_TRACE(c.what);
    Restart();
    device = sim->attach(SimHid::ColourMusicDevice(), false);
    Start();
    if (c.manual) EnterManual(0, 0, 0, 0);
    HidDevice* linked = win->linkedDevice();
    // A baseline of opens and a cleared write log, so the checks below count only what the new
    // attachment caused.
    const int opens = sim->opens(device);
    sim->clearWrites();

    sim->attach(SimHid::Mouse());
    pump();
    EXPECT_EQ(win->linkedDevice(), linked) << "the same device object";
    // An unchanged open count means the linked device was not released and opened again.
    EXPECT_EQ(sim->opens(device), opens) << "never released, its reading thread undisturbed";
    ExpectLinkedStatus();
    // In both cases the attachment's pass leaves automatic mode and sends one automatic report. In
    // manual mode the manual button still stays down and red.
    EXPECT_EQ(Mode, ModeAuto);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].Mode, ModeAuto);
    EXPECT_EQ(win->cmdAvt->fontColor(), clRed);
    if (c.manual) {
      EXPECT_TRUE(win->cmdRuc->isDown());
      EXPECT_EQ(win->cmdRuc->fontColor(), clRed);
    }
    // The reading thread still delivers.
    Deliver(status(0, 0, 0, 0, 0, 3, 4));
    EXPECT_EQ(Panel(0), QStringLiteral(" Версия ПО МК: 3.4"));
  }
}

TEST_F(DeviceLink, AnotherDeviceRemovedWhileLinkedRelinksInTheSamePass) {
  struct Case {
    const char* what;
    bool manual;
    std::uint8_t r, g, y, b;
    // For 10, 20, 0, 40 three sliders are non-zero, so three manual reports come before the
    // relink's automatic one.
    int reportsBeforeRelink;  // one per manual slider that was not at 0
  };
  for (const Case& c : {Case{"automatic mode, sliders at 0", false, 0, 0, 0, 0, 0},
                        Case{"manual mode, three sliders up", true, 10, 20, 0, 40, 3}}) {
    SCOPED_TRACE(c.what);
    Restart();
    device = sim->attach(SimHid::ColourMusicDevice(), false);
    const std::string mouse = sim->attach(SimHid::Mouse(), false);
    Start();
    if (c.manual) EnterManual(c.r, c.g, c.y, c.b);
    const int opens = sim->opens(device);
    sim->clearWrites();

    sim->detach(mouse);
    pump();
    // Released and checked out again within the pass.
    EXPECT_EQ(sim->opens(device), opens + 2);
    EXPECT_EQ(sim->openHandles(device), 2);
    EXPECT_NE(win->linkedDevice(), nullptr);
    ExpectLinkedStatus();
    EXPECT_EQ(Mode, ModeAuto);
    // The removal zeroed the sliders while the device was still linked: in manual mode each
    // of those reports stored and carried the 0.
    const std::vector<ControlReport> sent = Reports();
    ASSERT_EQ(int(sent.size()), c.reportsBeforeRelink + 1);
    for (int i = 0; i < c.reportsBeforeRelink; ++i) EXPECT_EQ(sent[std::size_t(i)].Mode, ModeManual);
    const ControlReport& last = sent.back();
    EXPECT_EQ(last.Mode, ModeAuto);
    // The relink's report carries the zeroed outputs, and the sliders stay at 0 and disabled.
    EXPECT_EQ((std::vector<int>{last.ColorR, last.ColorG, last.ColorY, last.ColorB}), std::vector<int>(4, 0));
    EXPECT_EQ(Positions(), std::vector<int>(4, 0));
    EXPECT_FALSE(win->tbR->isEnabled());
    EXPECT_TRUE(win->cmdSave->isEnabled()) << "the link is back, so is saving";
  }
}

TEST_F(DeviceLink, OurDeviceRemovedInManualModeAndPluggedBack) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  Start();
  EnterManual(10, 20, 0, 40);
  sim->clearWrites();

  sim->detach(device);
  pump();
  // The sliders were zeroed through their handler, storing 0; the reports went nowhere.
  EXPECT_EQ((std::vector<int>{Settings.ColorR, Settings.ColorG, Settings.ColorY, Settings.ColorB}),
            std::vector<int>(4, 0));
  // The zeroing reports found no device, so the write log stays empty.
  EXPECT_TRUE(sim->writes().empty());
  // The mode and the manual button stay as they were, while the sliders and saving stay off until
  // a device links again.
  EXPECT_EQ(Mode, ModeManual);
  EXPECT_TRUE(win->cmdRuc->isDown());
  EXPECT_EQ(Positions(), std::vector<int>(4, 0));
  EXPECT_FALSE(win->tbB->isEnabled());
  EXPECT_FALSE(win->cmdSave->isEnabled());
  EXPECT_EQ(win->linkedDevice(), nullptr);
  EXPECT_EQ(sim->openHandles(device), 0);
  ExpectNoDeviceStatus();

  // An attachment brings a pass that links the device and returns the panel to automatic mode with
  // one report.
  device = sim->attach(SimHid::ColourMusicDevice());
  pump();
  ExpectLinkedStatus();
  EXPECT_EQ(Mode, ModeAuto);
  EXPECT_TRUE(win->cmdSave->isEnabled());
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].Mode, ModeAuto);
}

TEST_F(DeviceLink, InputReportsMoveTheSlidersOnlyInAutomaticMode) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  Start();
  // Non-zero stored outputs: every report sent must still carry 77 and 99, which shows a report
  // moves only the slider positions.
  Settings.ColorR = 77;  // the stored outputs never change from a report
  Settings.ColorB = 99;
  struct Case {
    const char* what;
    std::uint8_t mode;
    Bytes report;
    // One report per slider that moved. "one differs" changes only green, from 2 to 9, so it sends
    // one.
    std::size_t sent;
    std::vector<int> positions;
  };
  const Case cases[] = {
      {"all equal to the sliders", ModeAuto, status(0, 0, 0, 0), 0, {0, 0, 0, 0}},
      {"all four differ", ModeAuto, status(1, 2, 3, 4), 4, {1, 2, 3, 4}},
      {"one differs", ModeAuto, status(1, 9, 3, 4), 1, {1, 9, 3, 4}},
      {"longer report: the first eight bytes", ModeAuto, {5, 9, 3, 4, 0, 1, 0, 0, 6, 6, 6}, 1, {5, 9, 3, 4}},
      {"manual mode", ModeManual, status(200, 200, 200, 200), 0, {5, 9, 3, 4}},
      {"colour-music mode", ModeCmu, status(200, 200, 200, 200), 0, {5, 9, 3, 4}},
      {"timed mode", ModeTimed, status(200, 200, 200, 200), 0, {5, 9, 3, 4}},
      {"off", ModeOff, status(200, 200, 200, 200), 0, {5, 9, 3, 4}},
      {"short report ignored", ModeAuto, {200, 200, 200, 200, 0, 1, 0}, 0, {5, 9, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mode = c.mode;
    sim->clearWrites();
    Deliver(c.report);
    EXPECT_EQ(Positions(), c.positions);
    ASSERT_EQ(Reports().size(), c.sent);
    for (const ControlReport& r : Reports()) {
      EXPECT_EQ(r.Mode, ModeAuto);
      EXPECT_EQ(r.ColorR, 77);
      EXPECT_EQ(r.ColorB, 99);
    }
  }
  // The green slider moved to 9, yet the stored green output is still 0.
  EXPECT_EQ(Settings.ColorG, 0);
  // The displays follow the moved sliders.
  EXPECT_EQ(win->edG->value(), 9);
  // The colours are packed as TColor, red in the low byte, green in the middle, blue in the high
  // byte. Green at 9 gives 0x000900; yellow at 3 fills both red and green, giving 0x000303.
  EXPECT_EQ(win->edG->gradientTo(), 0x000900u);
  EXPECT_EQ(win->edY->gradientTo(), 0x000303u);
}

TEST_F(DeviceLink, FirmwareVersionFromEveryReport) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  Start();
  struct Case {
    std::uint8_t mode, major, minor;
    const char* text;
  };
  // The minor number is printed without padding, so 2 and 1 show as "2.1", not "2.01". The version
  // is read in every mode.
  for (const Case& c : {Case{ModeAuto, 2, 10, "2.10"}, Case{ModeAuto, 2, 1, "2.1"}, Case{ModeManual, 0, 0, "0.0"},
                        Case{ModeCmu, 255, 255, "255.255"}}) {
    Mode = c.mode;
    Deliver(status(0, 0, 0, 0, 0, c.major, c.minor));
    EXPECT_EQ(Panel(0), QStringLiteral(" Версия ПО МК: ") + QString::fromLatin1(c.text));
  }
  // A short report shows nothing of what it carries.
  Deliver({0, 0, 0, 0, 0, 7, 7});
  EXPECT_EQ(Panel(0), QStringLiteral(" Версия ПО МК: 255.255"));
}

TEST_F(DeviceLink, DeviceDelayInSecondsWithTheLocalesSeparator) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  Start();
  struct Case {
    std::uint8_t delay;
    const char* comma;
    const char* point;
  };
  // 1: 0.255 in single precision lies just below 0.255; 75: exactly 19.125, the half goes up.
  const Case cases[] = {
      {0, "0,00", "0.00"}, {1, "0,25", "0.25"}, {4, "1,02", "1.02"}, {75, "19,13", "19.13"}, {255, "65,03", "65.03"},
  };
  for (const bool comma : {true, false}) {
    // Each case runs once with a comma as the separator and once with a point. The label is the
    // delay byte times 0.255 seconds: 4 gives 1.02, and 255 gives 65.025, shown as 65.03.
    SeparatorScope separator(comma);
    for (const Case& c : cases) {
      Deliver(status(0, 0, 0, 0, c.delay));
      EXPECT_EQ(win->lblZad->text(), QString::fromUtf8(comma ? c.comma : c.point) + QStringLiteral(" сек"))
          << "delay byte " << int(c.delay);
    }
  }
  // Outside automatic mode the label keeps what it showed.
  Mode = ModeManual;
  Deliver(status(0, 0, 0, 0, 4));
  // The last pass used a point, so the label still holds the point form of byte 255.
  EXPECT_EQ(win->lblZad->text(), QStringLiteral("65.03 сек"));
}

TEST_F(DeviceLink, TimedSliderTexts) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  Start();
  struct Case {
    int position;
    const char* comma;
    const char* point;
  };
  // 10: 2.55 in single precision lies just below it; 50: exactly 12.75, the half goes up.
  const Case cases[] = {
      {4, "1,0", "1.0"}, {10, "2,5", "2.5"}, {50, "12,8", "12.8"}, {100, "25,5", "25.5"}, {1, "0,3", "0.3"},
  };
  for (const bool comma : {true, false}) {
    SCOPED_TRACE(comma ? "comma" : "point");
    SeparatorScope separator(comma);
    Mode = ModeTimed;
    win->TrackTEnable();
    EXPECT_TRUE(win->tbT->isEnabled());
    EXPECT_EQ(win->tbT->colorTo(), 0xFF80FFu);
    for (const Case& c : cases) {
      sim->clearWrites();
      win->tbT->setPosition(c.position);
      EXPECT_EQ(win->lblT->text(), QString::fromUtf8(comma ? c.comma : c.point) + QStringLiteral(" сек"));
      // In timed mode each move stores ZadT and sends exactly one report carrying it.
      EXPECT_EQ(Settings.ZadT, c.position) << "stored in timed mode";
      ASSERT_EQ(Reports().size(), 1u);
      EXPECT_EQ(Reports()[0].ZadT, c.position);
    }
    // Out of timed mode a move stores nothing, and the disabled slider shows the fixed text.
    Mode = ModeAuto;
    win->tbT->setPosition(40);
    // ZadT keeps 1, the position stored by the loop's last case.
    EXPECT_EQ(Settings.ZadT, 1);
    sim->clearWrites();
    win->TrackTDisable();
    // The disabled slider shows the same comma text in both passes, whatever the separator scope.
    EXPECT_EQ(win->lblT->text(), QStringLiteral("0,3 сек"));
    EXPECT_EQ(win->tbT->position(), 1);
    EXPECT_FALSE(win->lblT->isEnabled());
    EXPECT_EQ(win->tbT->colorFrom(), clGray);
    // Disabling resets the slider to position 1 and sends one report.
    EXPECT_EQ(Reports().size(), 1u);
  }
}

TEST_F(DeviceLink, ManualGroupLoadsStoresAndResets) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  Start();
  Mode = ModeManual;
  Settings.ColorR = 255;
  Settings.ColorG = 128;
  Settings.ColorY = 0;
  Settings.ColorB = 1;
  sim->clearWrites();
  win->TrackEnable();
  // The sliders start at 0 and yellow stays at 0, so only red, green and blue move and send.
  EXPECT_EQ(Reports().size(), 3u) << "one report per slider that moved";
  EXPECT_EQ(Positions(), (std::vector<int>{255, 128, 0, 1}));
  EXPECT_EQ(win->edG->value(), 128);
  EXPECT_EQ(win->edR->gradientTo(), 0x0000FFu);
  EXPECT_EQ(win->edG->gradientTo(), 0x008000u);
  // Blue at 1 lands in the high byte, giving 0x010000, and red at 255 lands in the low byte,
  // giving 0x0000FF.
  EXPECT_EQ(win->edB->gradientTo(), 0x010000u);
  EXPECT_EQ((std::vector<TColor>{win->tbR->arrowColor(), win->tbG->arrowColor(), win->tbY->arrowColor(),
                                 win->tbB->arrowColor()}),
            (std::vector<TColor>{clRed, clGreen, clYellow, clBlue}));
  EXPECT_EQ(
      (std::vector<TColor>{win->tbR->colorFrom(), win->tbG->colorFrom(), win->tbY->colorFrom(), win->tbB->colorFrom()}),
      (std::vector<TColor>{clMaroon, clGreen, clDarkOlive, clNavy}));
  EXPECT_TRUE(win->edY->isEnabled());

  // The user's move stores in manual mode; in automatic mode it only shows and sends.
  win->tbY->setPosition(30);
  EXPECT_EQ(Settings.ColorY, 30);
  Mode = ModeAuto;
  // In automatic mode the move is shown and sent, but the stored yellow stays 30.
  win->tbY->setPosition(31);
  EXPECT_EQ(Settings.ColorY, 30);
  EXPECT_EQ(LastReport().ColorY, 30);

  sim->clearWrites();
  win->TrackDisable();
  // All four sliders were non-zero (yellow last at 31), so zeroing them sends four reports. The
  // stored outputs keep their manual values, yellow at 30.
  EXPECT_EQ(Reports().size(), 4u);
  EXPECT_EQ((std::vector<int>{Settings.ColorR, Settings.ColorG, Settings.ColorY, Settings.ColorB}),
            (std::vector<int>{255, 128, 30, 1}));
  EXPECT_EQ(Positions(), std::vector<int>(4, 0));
  for (Digits* d : {win->edR, win->edG, win->edY, win->edB}) {
    EXPECT_EQ(d->gradientTo(), 0u);
    EXPECT_FALSE(d->isEnabled());
  }
  for (ColorTrackBar* t : {win->tbR, win->tbG, win->tbY, win->tbB}) {
    EXPECT_EQ(t->arrowColor(), clBtnFace);
    EXPECT_EQ(t->colorFrom(), clBtnFace);
  }
  sim->clearWrites();
  win->TrackDisable();
  EXPECT_TRUE(Reports().empty()) << "nothing moved";
  // Called with no slider as sender, the handler neither stores nor sends.
  win->tbColorChange();  // no slider as sender: nothing
  EXPECT_TRUE(Reports().empty());
}

TEST_F(DeviceLink, SendUsbWritesTheDeclaredLength) {
  struct Case {
    const char* what;
    Bytes descriptor;
    std::size_t len;
  };
  // A vendor-page output report of seven one-byte fields: Report Size 8, then Report Count 7 at
  // index 10. The write is one byte longer than the count, so this case expects 8.
  const Bytes vendor7 = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 7, 0x09, 0x01, 0x91, 0x02, 0xC0};
  Bytes vendor63 = vendor7;
  // A count of 63 gives a 64-byte write.
  vendor63[10] = 63;
  const Case cases[] = {
      {"descriptor unreadable: an empty write", {}, 0},
      {"8 declared", vendor7, 8},
      {"17 declared (device)", SimHid::ColourMusicDescriptor(), 17},
      {"64 declared: device, then zeros", vendor63, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    device = sim->attach(ourDeviceWith(c.descriptor), false);
    Start();
    // Non-zero values spread over several fields, so the compared bytes are not mostly zero.
    Settings.FonR = 5;
    Settings.ZadMax = 10;
    Settings.Zat = 1000;
    Settings.ZatF = 65535;
    Mode = ModeTimed;
    sim->clearWrites();
    win->SendUSB();
    ASSERT_EQ(Written().size(), 1u);
    const ControlReport r = BuildControlReport(Settings, Mode);
    // The report's first 17 bytes are taken as the expected write. resize pads with zeros up to
    // 64, or cuts to 8 or 0 when the descriptor declares less.
    Bytes expected(reinterpret_cast<const std::uint8_t*>(&r), reinterpret_cast<const std::uint8_t*>(&r) + 17);
    expected.resize(c.len, 0);
    EXPECT_EQ(Written()[0], expected);
  }
  // No device linked: nothing at all.
  Restart();
  // A fresh world with no device attached.
  Start();
  win->SendUSB();
  EXPECT_TRUE(sim->writes().empty());
}

TEST_F(DeviceLink, DeviceStringsShownAsTheyCame) {
  struct Case {
    const char* what;
    SimHid::DeviceSpec desc;
    QString serial, product, vendor;
  };
  SimHid::DeviceSpec mute = SimHid::ColourMusicDevice();
  mute.stringsReadable = false;
  SimHid::DeviceSpec markup = SimHid::ColourMusicDevice();
  markup.product = u"<b>Лампа</b><img src=x>";
  markup.manufacturer = u"A &amp; B";
  markup.serial = u"<i>7</i>";
  const Case cases[] = {
      {"unreadable strings", mute, "", "", "\"\""},
      {"markup stays text", markup, "<i>7</i>", "<b>Лампа</b><img src=x>", "\"A &amp; B\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    device = sim->attach(c.desc, false);
    Start();
    EXPECT_EQ(Panel(1), kLinked);
    EXPECT_EQ(Panel(2), QStringLiteral(" Серийный номер: ") + c.serial);
    EXPECT_EQ(win->lblPRD->text(), c.product);
    EXPECT_EQ(win->lblMAN->text(), c.vendor);
    // Plain-text labels show tags and entities literally instead of rendering them.
    EXPECT_EQ(win->lblPRD->textFormat(), Qt::PlainText);
    EXPECT_EQ(win->lblMAN->textFormat(), Qt::PlainText);
  }
}

TEST_F(DeviceLink, DeviceThatCannotBeOpenedIsLinkedAsSoonAsItOpens) {
  enum Pass { Notice, Relisting, OtherDevice };
  struct Case {
    const char* what;
    Pass pass;  // what brings the pass after access is granted
  };
  for (const Case& c : {Case{"a notice (udevadm trigger)", Notice}, Case{"the re-listing", Relisting},
                        Case{"another device attached", OtherDevice}}) {
    SCOPED_TRACE(c.what);
    Restart();
    // Only the re-listing case sets a relist interval; the other two rely on the event the case
    // names.
    sim->relistMs = c.pass == Relisting ? 10 : 0;
    device = sim->attach(SimHid::ColourMusicDevice(), false);
    sim->setOpenFails(device, true);  // no access to the node, as without the udev rule
    // The capture starts before Start, so the first failed open is caught.
    StderrCapture err;
    Start();
    // A notice while the open still fails must leave nothing linked and nothing written.
    sim->notify();
    pump();
    if (c.pass == Relisting) {
      const int listed = sim->listings();
      // At least three more listings mean several passes have retried and failed.
      ASSERT_TRUE(waitUntil([&] { return sim->listings() >= listed + 3; }));
    }
    ExpectNoDeviceStatus();
    EXPECT_EQ(win->linkedDevice(), nullptr);
    EXPECT_NE(win->cmdAvt->fontColor(), clRed);
    EXPECT_TRUE(sim->writes().empty());

    sim->setOpenFails(device, false);
    if (c.pass == Notice) sim->notify();
    if (c.pass == OtherDevice) sim->attach(SimHid::Mouse());
    ASSERT_TRUE(waitUntil([&] { return win->linkedDevice() != nullptr; }));
    ExpectLinkedStatus();
    EXPECT_EQ(Mode, ModeAuto);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].Mode, ModeAuto);
    const std::vector<std::string> told = err.unopenedLines();
    // Repeated failing passes still write the message only once.
    ASSERT_EQ(told.size(), 1u) << "said once, not at every pass";
    // The line names the device path, the vendor and product ids in hex, and the system's error
    // text.
    EXPECT_NE(told[0].find(device + " (fafa:0003) cannot be opened: Permission denied"), std::string::npos) << told[0];
  }
}

TEST_F(DeviceLink, ReadingThreadThatCannotStartIsReportedAndALaterPassLinks) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  // Only the first reading-thread start fails; later starts work.
  sim->failNextThreadStarts(1);  // the system's thread limit
  Start();
  ASSERT_TRUE(waitUntil([&] { return boxes.errors().size() == 1; }));
  EXPECT_EQ(boxes.errors()[0].text,
            QString::fromStdString(std::make_error_code(std::errc::resource_unavailable_try_again).message()));
  EXPECT_EQ(sim->openHandles(device), 0);
  EXPECT_EQ(win->linkedDevice(), nullptr);
  ExpectNoDeviceStatus();
  EXPECT_TRUE(sim->writes().empty());

  // The next pass, brought by a notice, links the device with both handles and a working reading
  // thread.
  sim->notify();
  pump();
  ExpectLinkedStatus();
  EXPECT_EQ(sim->openHandles(device), 2);
  ASSERT_EQ(Reports().size(), 1u);
  Deliver(status(0, 0, 0, 0, 0, 2, 10));
  EXPECT_EQ(Panel(0), QStringLiteral(" Версия ПО МК: 2.10"));
  EXPECT_EQ(boxes.errors().size(), 1u);
  // The box was expected, so its record is cleared once checked.
  boxes.clear();
}

TEST_F(DeviceLink, SecondColourMusicDeviceIsSkippedWhileOneIsLinked) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  Start();
  HidDevice* first = win->linkedDevice();
  SimHid::DeviceSpec twin = SimHid::ColourMusicDevice();
  // A different serial, so the status bar shows which of the two devices is linked.
  twin.serial = u"CM-000999";
  const std::string second = sim->attach(twin);
  pump();
  EXPECT_EQ(win->linkedDevice(), first);
  EXPECT_EQ(sim->opens(second), 1) << "opened only to be listed";
  EXPECT_EQ(sim->openHandles(second), 0);
  ExpectLinkedStatus();

  // The linked one goes: the other is linked in the same pass.
  sim->clearWrites();
  sim->detach(device);
  pump();
  EXPECT_EQ(sim->openHandles(device), 0);
  EXPECT_EQ(sim->openHandles(second), 2);
  ExpectLinkedStatus(QStringLiteral("CM-000999"));
  // Linking the second device sends it exactly one report.
  EXPECT_EQ(sim->writesTo(second).size(), 1u);
}

TEST_F(DeviceLink, FaultsOnTheWayToTheDevice) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  Start();
  EnterManual(0, 0, 0, 0);

  // Failing writes are ignored; the next one carries the whole state again.
  sim->failNextWrites(device, 2);
  win->tbR->setPosition(50);
  win->tbG->setPosition(60);
  win->tbY->setPosition(70);
  const std::vector<SimHid::Write> w = sim->writes();
  ASSERT_GE(w.size(), 3u);
  EXPECT_FALSE(w[w.size() - 3].ok);
  EXPECT_FALSE(w[w.size() - 2].ok);
  EXPECT_TRUE(w.back().ok);
  const ControlReport last = AsControlReport(w.back().bytes);
  EXPECT_EQ((std::vector<int>{last.ColorR, last.ColorG, last.ColorY}), (std::vector<int>{50, 60, 70}));

  // Unplugged in the middle of a write: the panel goes on and the pass unlinks.
  sim->duringWrite = [this](const std::string& p) {
    // The hook clears itself before detaching, so only this one write sees the device vanish.
    sim->duringWrite = nullptr;
    sim->detach(p);
  };
  win->tbB->setPosition(80);
  // The move is stored even though its write found no device.
  EXPECT_EQ(Settings.ColorB, 80);
  pump();
  ExpectNoDeviceStatus();
  EXPECT_EQ(win->linkedDevice(), nullptr);
  EXPECT_EQ(sim->openHandles(device), 0);
}

TEST_F(DeviceLink, ReleaseWhileAReportIsInHandOver) {
  device = sim->attach(SimHid::ColourMusicDevice(), false);
  const std::string mouse = sim->attach(SimHid::Mouse(), false);
  Start();
  HidDevice* linked = win->linkedDevice();
  // The report is fed, and the test waits until the controller holds it for hand-over without
  // delivering it; delivered is still 0 at this point.
  sim->feed(device, status(1, 2, 3, 4, 0, 9, 9));
  ASSERT_TRUE(spinUntil([&] { return HidTestAccess::ReportWaiting(*win->HidCtl, linked); }));
  // The removal of the mouse, with no event loop running: the release inside it delivers the
  // waiting report, then returns.
  win->HidCtlDeviceUnplug(nullptr);
  // The release handed over the waiting report exactly once before unlinking.
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(Panel(0), QStringLiteral(" Версия ПО МК: 9.9"));
  EXPECT_EQ(win->linkedDevice(), nullptr);
  EXPECT_EQ(sim->openHandles(device), 0);
  // The pass that follows the removal links the device again, with a working reading thread.
  sim->detach(mouse);
  pump();
  ExpectLinkedStatus();
  Deliver(status(0, 0, 0, 0, 0, 2, 10));
  EXPECT_EQ(Panel(0), QStringLiteral(" Версия ПО МК: 2.10"));
}
