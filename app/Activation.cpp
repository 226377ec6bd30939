// Activation: once per run, from the laid-out window to the working panel.
#include <exception>

#include "Exceptions.h"
#include "PanelState.h"
#include "SettingsFileIO.h"
#include "application/Application.h"
#include "main.h"

// Keeps a copy of the unreadable "set.dat" before the defaults replace it, so the user's other
// values survive. When no copy can be kept (a folder that takes no new file) the bad file stays
// as it is, untouched, and says why once; activation goes on as for a file that cannot be opened.
static bool KeptBadSettingsFile() {
  try {
    KeepBadSettingsFile();
    return true;
  } catch (const EInOutError& e) {
    Application::ShowException(e);
    return false;
  }
}

// The main window is activated (here: first shown), before the first device pass.
void TfrmMain::FormActivate() {
  // The saved settings. A bad value leaves the file open and the fields before it read;
  // the file of defaults replaces it without a message. A file that cannot even be opened has
  // stored nothing: say why, and write nothing over it.
  bool writeDefaults = false;
  try {
    ReadPar();
  } catch (const EInOutError& e) {
    if (SettingsFileIsOpen())
      writeDefaults = true;
    else
      Application::ShowException(e);
  } catch (...) {
    writeDefaults = true;
  }
  if (writeDefaults) {
    try {
      CloseSettingsFile();
      if (KeptBadSettingsFile()) NewFile();
    } catch (const std::exception& e) {
      // No file of defaults (a read-only set.dat, a disk full after the copy): the bad file stays
      // as it was, the error shows once, from here rather than unwound through Qt's show code,
      // and activation goes on, so the panel does not stay half-way in mode 0 with its groups
      // enabled and its editors at their layout values.
      Application::ShowException(e);
    }
  }

  // The link status. A device linked before activation (its first pass ran inside a
  // start-up message box, or inside the box above) keeps its link and the status it showed.
  if (!Device) ShowNoDeviceStatus();

  // Automatic mode; cmdAvt is already down from the layout. Set before any load, since the
  // change handlers decide by it what to store.
  Mode = ModeAuto;

  // The groups of the other modes; the delay group keeps its layout state.
  TrackDisable();
  TrackTDisable();
  TrackCMUDisable();

  // The editors from Settings; each load that changes what an editor shows runs its
  // change handler, which stores the clamped value back.
  spMax->setValue(Settings.ZadMax);
  spMin->setValue(Settings.ZadMin);

  LoadBandAndParameterEditors();

  rgTipComp->setItemIndex(Settings.TipComp);  // above 1 selects the last item

  // The logarithm base stays locked until colour-music mode or a click on the choice.
  gbComp->setEnabled(false);
  tbOs->setEnabled(false);
  gbComp->setFontColor(clGray);

  SendUSB();
}
