#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace velmora_test {
// Records every Qt warning; a test fails when one arrives unless it was expected.
void messageHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
// Warnings seen since the last call (and forgets them).
QStringList takeWarnings();
// Pumps the event loop until pred holds or 20 s pass; false on time-out, so a hang shows as a
// failure rather than a stuck test.
bool waitUntil(const std::function<bool()>& pred);
// Lets every posted call run, including the ones those calls post.
void pump();
}  // namespace velmora_test
