// Automatic-mode delays: the two delay editors and their groups.
#include <cstdint>

#include "PanelState.h"
#include "WholeValue.h"
#include "main.h"

// The automatic-mode button: both delay groups on.
void TfrmMain::ZadEnable() {
  rgZad->setEnabled(true);
  rgZad->setFontColor(clBlack);
  spMax->setEnabled(true);
  spMin->setEnabled(true);
  gbZad->setEnabled(true);
  gbZad->setFontColor(clBlack);
  lblZad->setEnabled(true);
}

// Any other mode button: both delay groups off and greyed.
void TfrmMain::ZadDisable() {
  rgZad->setEnabled(false);
  rgZad->setFontColor(clGray);
  spMax->setEnabled(false);
  spMin->setEnabled(false);
  gbZad->setEnabled(false);
  gbZad->setFontColor(clGray);
  lblZad->setEnabled(false);
}

// spMax changed. Keeps the minimum below the maximum; moving spMin runs its handler nested,
// which sends its own report before this one.
void TfrmMain::spMaxChange() {
  if (!(spMax->value() > spMin->value())) {
    spMin->setValue(spMax->value() - 1);
    // Only reached with the maximum at its floor of 2: these change nothing shown.
    if (spMin->value() <= 1) {
      spMin->setValue(1);
      spMax->setValue(2);
    }
  }
  Settings.ZadMax = static_cast<std::uint8_t>(wholeValue(spMax));
  SendUSB();
}

// spMin changed. Pushes the maximum up; at the ceiling the minimum itself steps back to 254.
void TfrmMain::spMinChange() {
  if (!(spMin->value() < spMax->value())) {
    spMax->setValue(spMin->value() + 1);  // the editor crops 256 to 255
    if (spMax->value() >= 255) {
      spMax->setValue(255);
      spMin->setValue(spMax->value() - 1);
    }
  }
  Settings.ZadMin = static_cast<std::uint8_t>(wholeValue(spMin));
  SendUSB();
}
