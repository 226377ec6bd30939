#include <exception>

#include "PanelState.h"
#include "SettingsFileIO.h"
#include "application/Application.h"
#include "main.h"

// Reads "set.dat", if there is one, into Settings. On a bad value the file stays open: the caller closes it.
void TfrmMain::ReadPar() { ReadSettingsFile(Settings); }

// Writes Settings to "set.dat".
void TfrmMain::SavePar() { WriteSettingsFile(Settings); }

// Writes the file of defaults; Settings stay as they are until the file is read again.
void TfrmMain::NewFile() { WriteDefaultSettingsFile(); }

// The save button was clicked. An error goes to the application's error message, shown from here
// rather than unwound through the button's click code, which Qt does not survive cleanly (its
// guards there are never freed).
void TfrmMain::cmdSaveClick() {
  try {
    SavePar();
  } catch (const std::exception& e) {
    Application::ShowException(e);
  }
}
