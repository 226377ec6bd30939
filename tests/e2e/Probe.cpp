// The panel as a user starts it, for tests on a real X display: the same application object,
// window and sound path as the program, with the simulated HID back-end standing in for the USB
// bus (no HID device can exist on the test machines) and the colour-music device attached.
// It answers one line on stdout for each command line on stdin:
//   state         mode, pressed button, enabled groups, timer, reports written and the modes
//                 of the last three, link
//   geom NAME     the place on the screen of the control, or of the window's client area by the
//                 window's name (TfrmMain): x y width height
//   screen        the available area of the window's screen: x y width height
//   bars          the sixteen spectrum bars' positions
//   press NAME    clicks the button
//   quit          clicks "Выход"
// and prints "ready" once the window is shown and the first device pass has run. When the panel
// has ended, however it ended (also by the process ending under the event loop), it prints
// "bye" and the state, as the closing left it, and the process's exit code follows.
#include <unistd.h>

#include <QAbstractButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "PanelHarness.h"
#include "PanelState.h"
#include "SimHidBackend.h"
#include "application/Application.h"
#include "application/CloseRequests.h"
#include "main.h"

namespace {

void Reply(const QString& line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

QString State(TfrmMain& w, SimHid& sim, const std::string& path) {
  QString down = QStringLiteral("none");
  QStringList red;
  for (SpeedButton* b : {w.cmdAvt, w.cmdRuc, w.cmdCmu, w.cmdTime, w.cmdOff}) {
    if (b->isDown()) down = b->objectName();
    if (b->fontColor() == clRed) red << b->objectName();
  }
  const auto reports = sim.writesTo(path);
  const int lastMode = reports.empty() ? -1 : velmora_test::AsControlReport(reports.back()).Mode;
  QStringList lastModes;
  for (std::size_t i = reports.size() > 3 ? reports.size() - 3 : 0; i < reports.size(); ++i)
    lastModes << QString::number(velmora_test::AsControlReport(reports[i]).Mode);
  return QStringLiteral(
             "mode=%1 down=%2 red=%3 manual=%4 timed=%5 cmu=%6 auto=%7 timer=%8 reports=%9 lastmode=%10 "
             "linked=%11 handles=%12 lastmodes=%13")
      .arg(Mode)
      .arg(down)
      .arg(red.isEmpty() ? QStringLiteral("none") : red.join(','))
      .arg(int(w.tbR->isEnabled()))
      .arg(int(w.tbT->isEnabled()))
      .arg(int(w.gbUroven->isEnabled()))
      .arg(int(w.rgZad->isEnabled()))
      .arg(int(w.TimerRender->isActive()))
      .arg(reports.size())
      .arg(lastMode)
      .arg(int(w.linkedDevice() != nullptr))
      .arg(sim.openHandles(path))
      .arg(lastModes.isEmpty() ? QStringLiteral("none") : lastModes.join(','));
}

QString Place(const QRect& r) {
  return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// "bye" once, from wherever the program ends.
std::function<void()> sayBye;
void SayByeOnce() {
  if (!sayBye) return;
  const std::function<void()> f = std::move(sayBye);
  sayBye = nullptr;
  f();
}

}  // namespace

int main(int argc, char** argv) {
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  (void)argc;
  Application app(qtArgc, qtArgv);
  SimHid sim;
  const std::string path = sim.attach(SimHid::ColourMusicDevice(), false);
  CloseRequests requests;
  TfrmMain frmMain;
  sayBye = [&] { Reply(QStringLiteral("bye ") + State(frmMain, sim, path)); };
  // Registered before the panel's own exit-time closing, so it runs after it.
  std::atexit(SayByeOnce);
  QTimer::singleShot(300, [] { Reply(QStringLiteral("ready")); });

  QString pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[512];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      input.setEnabled(false);
      frmMain.close();
      return;
    }
    pending += QString::fromUtf8(buf, int(n));
    int nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const QStringList cmd = pending.left(nl).trimmed().split(' ', Qt::SkipEmptyParts);
      pending.remove(0, nl + 1);
      if (cmd.isEmpty()) continue;
      if (cmd[0] == QLatin1String("state")) {
        Reply(State(frmMain, sim, path));
      } else if (cmd[0] == QLatin1String("geom") && cmd.size() == 2) {
        QWidget* c = cmd[1] == frmMain.objectName() ? &frmMain : frmMain.findChild<QWidget*>(cmd[1]);
        if (!c) {
          Reply(QStringLiteral("none"));
          continue;
        }
        Reply(Place(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())));
      } else if (cmd[0] == QLatin1String("screen")) {
        Reply(Place(frmMain.screen()->availableGeometry()));
      } else if (cmd[0] == QLatin1String("press") && cmd.size() == 2) {
        auto* b = frmMain.findChild<QAbstractButton*>(cmd[1]);
        if (!b) {
          Reply(QStringLiteral("none"));
          continue;
        }
        b->QAbstractButton::click();
        Reply(QStringLiteral("pressed"));
      } else if (cmd[0] == QLatin1String("bars")) {
        QStringList v;
        for (int i = 1; i <= 16; ++i)
          v << QString::number(frmMain.findChild<GradientProgressBar*>(QStringLiteral("BarL%1").arg(i))->position());
        Reply(v.join(' '));
      } else if (cmd[0] == QLatin1String("quit")) {
        frmMain.cmdExit->click();
      } else {
        Reply(QStringLiteral("unknown"));
      }
    }
  });
  const int rc = RunPanel(frmMain, requests);
  SayByeOnce();
  return rc;
}
