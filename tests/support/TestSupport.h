#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velmora_test {
// Records every Qt warning; a test fails when one arrives unless it was expected.
void messageHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
// Warnings seen since the last call (and forgets them).
QStringList takeWarnings();
}  // namespace velmora_test
