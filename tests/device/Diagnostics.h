#pragma once
// What the device code tells the user outside the window: the application's error message and
// standard error.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <sstream>
#include <string>
#include <vector>

// The application's error message (Application::ShowException, a modal QMessageBox) for an
// exception that a handler lets through: closed as soon as it opens, its text kept.
class ErrorMessages {
 public:
  ErrorMessages() {
    previous_ = qInstallMessageHandler(&ErrorMessages::Filter);
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts_.push_back(box->text());
        box->done(QMessageBox::Ok);
      }
    });
    timer_.start();
  }
  ~ErrorMessages() { qInstallMessageHandler(previous_); }
  ErrorMessages(const ErrorMessages&) = delete;
  ErrorMessages& operator=(const ErrorMessages&) = delete;

  const std::vector<QString>& texts() const { return texts_; }

 private:
  // The offscreen platform cannot size a dialog and says so; that warning is about the platform.
  static void Filter(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (previous_) previous_(type, ctx, msg);
  }
  static inline QtMessageHandler previous_ = nullptr;
  QTimer timer_;
  std::vector<QString> texts_;
};

// Captures standard error for its life; released even when an assertion leaves the test early.
class StderrCapture {
 public:
  StderrCapture() { testing::internal::CaptureStderr(); }
  ~StderrCapture() {
    if (!taken_) testing::internal::GetCapturedStderr();
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // The lines written so far that tell of a device that cannot be opened; ends the capture.
  std::vector<std::string> unopenedLines() {
    taken_ = true;
    std::istringstream in(testing::internal::GetCapturedStderr());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.find("cannot be opened") != std::string::npos) out.push_back(line);
    return out;
  }

 private:
  bool taken_ = false;
};
