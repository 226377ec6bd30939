#pragma once
// A fresh main window per case, never shown (so activation does not run and no settings file
// is read), with the panel state back at zero, a fake sound layer and a simulated HID world.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "CommonTypes.h"
#include "FakeSoundLayer.h"
#include "SimHidBackend.h"
#include "main.h"

class GroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPanelState();
    velmora_test::InstallSoundDefaults();
    sim = std::make_unique<SimHid>();
    form = std::make_unique<TfrmMain>();
  }
  void TearDown() override {
    form.reset();
    sim.reset();
    ResetPanelState();
  }

  // Attaches the colour-music device and lets the device link take it; forgets the link's
  // own report.
  void linkDevice() {
    device = sim->attach(SimHid::ColourMusicDevice());
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->linkedDevice() != nullptr; }, 100))
        << "the device was not linked";
    sim->clearWrites();
  }
  // The reports written since the last call, in order.
  std::vector<ControlReport> takeSent() {
    std::vector<ControlReport> reports;
    for (const SimHid::Write& w : sim->writes()) {
      EXPECT_GE(w.bytes.size(), sizeof(ControlReport));
      ControlReport r{};
      std::memcpy(&r, w.bytes.data(), std::min(w.bytes.size(), sizeof r));
      reports.push_back(r);
    }
    sim->clearWrites();
    return reports;
  }
  std::size_t writeCount() const { return sim->writes().size(); }

  std::unique_ptr<SimHid> sim;
  std::unique_ptr<TfrmMain> form;
  std::string device;
};

// Records handler runs as a call tree, "spMaxChange(spMinChange()) spMinChange()": the layout's
// binding of a control's event is replaced by the same handler wrapped in an entry and an exit
// mark. Rebinding fails the test when the layout has no binding to replace.
class HandlerTrace {
 public:
  template <class Control>
  void watch(Control* control, void (Control::*signal)(), TfrmMain* form, void (TfrmMain::*handler)(),
             const QString& name) {
    ASSERT_TRUE(QObject::disconnect(control, signal, form, nullptr)) << name.toStdString() << " is not bound";
    QObject::connect(control, signal, form, [this, name] {
      if (text_.endsWith(u')')) text_ += u' ';
      text_ += name + u'(';
    });
    QObject::connect(control, signal, form, handler);
    QObject::connect(control, signal, form, [this] { text_ += u')'; });
  }
  QString take() {
    QString t = text_;
    text_.clear();
    return t;
  }

 private:
  QString text_;
};
