#include "PanelState.h"
#include "SettingsFileIO.h"
#include "main.h"

// Reads "set.dat", if there is one, into Settings. On a bad value the file stays open: the caller closes it.
void TfrmMain::ReadPar() { ReadSettingsFile(Settings); }

// Writes Settings to "set.dat".
void TfrmMain::SavePar() { WriteSettingsFile(Settings); }

// Writes the file of defaults; Settings stay as they are until the file is read again.
void TfrmMain::NewFile() { WriteDefaultSettingsFile(); }

// The save button was clicked. An error is left to the application's error message.
void TfrmMain::cmdSaveClick() { SavePar(); }
