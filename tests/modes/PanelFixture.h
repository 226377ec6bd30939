#pragma once
// A whole panel for a test: a fresh temporary current directory (where "set.dat" lives), the
// simulated HID world, a sound layer, the main window shown (so activation has run) and the
// first device pass done. Errors that reach the application's error message are caught as the
// boxes they open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "CommonTypes.h"
#include "FakeSoundLayer.h"
#include "SimHidBackend.h"
#include "main.h"

namespace velmora_test {

// Closes every modal message box as soon as it opens and notes its text: the application's
// error message (Application::ShowException) is such a box. The offscreen platform warns that it
// cannot size a dialog window; that one warning, about the platform, is let through.
class ModalBoxes {
 public:
  ModalBoxes() {
    previous_ = qInstallMessageHandler(&ModalBoxes::Filter);
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts_.push_back(box->text());
        icons_.push_back(box->icon());
        box->done(QMessageBox::Ok);
      }
    });
    timer_.start();
  }
  ~ModalBoxes() { qInstallMessageHandler(previous_); }
  const std::vector<QString>& texts() const { return texts_; }
  const std::vector<QMessageBox::Icon>& icons() const { return icons_; }
  void clear() {
    texts_.clear();
    icons_.clear();
  }

 private:
  static void Filter(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (previous_) previous_(type, ctx, msg);
  }
  static inline QtMessageHandler previous_ = nullptr;
  QTimer timer_;
  std::vector<QString> texts_;
  std::vector<QMessageBox::Icon> icons_;
};

// The thirty lines of a settings file, joined with CR LF.
inline QByteArray SettingsText(const std::vector<std::string>& lines) {
  QByteArray out;
  for (const std::string& l : lines) out += QByteArray::fromStdString(l) + "\r\n";
  return out;
}

inline void WriteFileBytes(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray ReadFileBytes(const QString& name) {
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Byte 9 of a control report as written (report ID first) is the mode.
constexpr int ReportModeByte = 9;

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    if (oldCwd_.isEmpty()) oldCwd_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_->path()));
    boxes_.clear();
    path_.clear();
    ResetPanelState();
    if (RealSound())
      SetSoundLayer(nullptr);
    else
      sound_ = UseFakeSound();
    RecordMessageBoxes();
  }

  void TearDown() override {
    win_.reset();
    sim_.reset();
    if (!oldCwd_.isEmpty()) QDir::setCurrent(oldCwd_);
    dir_.reset();
    SetSoundLayer(nullptr);
  }

  // The production sound layer (recording from the default source) instead of the fake.
  virtual bool RealSound() const { return false; }

  // Creates the window with or without the colour-music device attached, shows it (activation)
  // and lets the controller's first device pass run.
  void Start(bool withDevice) {
    Create(withDevice);
    win_->show();
    Settle();
  }
  void Create(bool withDevice) {
    sim_ = std::make_unique<SimHid>();
    if (withDevice) path_ = sim_->attach(SimHid::ColourMusicDevice(), false);
    win_ = std::make_unique<TfrmMain>();
  }

  // Handles what is queued (the first device pass, input reports handed over).
  static void Settle(int ms = 20) {
    QElapsedTimer t;
    t.start();
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
  }

  // A click of the left button: press and release delivered through the application object,
  // as a user's click is, so an error that its handler lets through reaches the error message.
  static void Click(QWidget* button) {
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
  }

  // Every report written to the colour-music device, report ID first.
  std::vector<std::vector<std::uint8_t>> Reports() const {
    if (path_.empty()) return {};
    return sim_->writesTo(path_);
  }

  // The last report written; a failure and a report of 0xEE bytes when there is none.
  std::vector<std::uint8_t> LastReport() const {
    const auto r = Reports();
    if (r.empty()) {
      ADD_FAILURE() << "no report was written";
      return std::vector<std::uint8_t>(17, 0xEE);
    }
    return r.back();
  }

  TfrmMain& W() { return *win_; }

  std::unique_ptr<QTemporaryDir> dir_;
  QString oldCwd_;
  FakeSoundLayer* sound_ = nullptr;
  std::unique_ptr<SimHid> sim_;
  std::unique_ptr<TfrmMain> win_;
  std::string path_;
  ModalBoxes boxes_;
};

}  // namespace velmora_test
