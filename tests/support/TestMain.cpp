// main() of every GoogleTest binary: an application object first, since windows and
// controls need one, then the tests. Qt warnings fail the tests.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "FakeSoundLayer.h"
#include "SimHidBackend.h"
#include "TestSupport.h"
#include "application/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Qt warns when root has no runtime directory; give the tests a private one.
  QString ownRuntimeDir;
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    char dir[] = "/tmp/velmora-test-XXXXXX";
    if (mkdtemp(dir)) {
      setenv("XDG_RUNTIME_DIR", dir, 1);
      ownRuntimeDir = QString::fromLocal8Bit(dir);
    }
  }
  qInstallMessageHandler(velmora_test::messageHandler);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  int rc = 0;
  {
    Application app(qtArgc, qtArgv);
    // Windows get a fake sound layer (no server, no second-start box); a test that wants the
    // real one or a box says so.
    velmora_test::InstallSoundDefaults();
    // And an empty simulated HID bus: a test never reaches the machine's devices unless it asks.
    velmora_test::InstallHidDefaults();
    rc = RUN_ALL_TESTS();
  }
  if (!ownRuntimeDir.isEmpty()) QDir(ownRuntimeDir).removeRecursively();
  return rc;
}
