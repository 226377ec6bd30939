#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace velmora_test {
namespace {
QStringList& warnings() {
  static QStringList w;
  return w;
}
}  // namespace

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  std::fprintf(stderr, "Qt: %s\n", qPrintable(msg));
  warnings().append(msg);
  ADD_FAILURE() << "Qt warning: " << msg.toStdString();
}

QStringList takeWarnings() {
  QStringList w = warnings();
  warnings().clear();
  return w;
}
}  // namespace velmora_test
