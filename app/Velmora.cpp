// Entry: the application object, the main window from its layout, the event loop.
#include "application/Application.h"
#include "application/CloseRequests.h"
#include "main.h"

int main(int argc, char** argv) {
  // The command line is handed to the application object only; the panel reads none of it.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  (void)argc;
  Application app(qtArgc, qtArgv);
  // Before the window: the system may ask the panel to close while its start-up box is open.
  CloseRequests requests;
  TfrmMain frmMain;
  return RunPanel(frmMain, requests);
}
