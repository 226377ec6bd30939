// The five mode buttons: each sets Mode, re-reads the saved settings where its group is loaded
// from them, switches the groups of controls, runs or stops the analysis and sends the state.
#include <QTimer>
#include <cstdint>
#include <exception>
#include <initializer_list>

#include "PanelState.h"
#include "SettingsFileIO.h"
#include "application/Application.h"
#include "main.h"

using Group = void (TfrmMain::*)();

// Shared steps of every mode button, in the order the device and the change handlers rely on.
// Mode is set before anything is loaded or reset, so every handler that a load sets off
// already sees the new mode and every report sent during the switch carries it.
static void switchMode(TfrmMain* f, SpeedButton* own, std::uint8_t mode, bool reread,
                       std::initializer_list<Group> groups, bool analysis) {
  for (SpeedButton* b : {f->cmdAvt, f->cmdRuc, f->cmdCmu, f->cmdTime, f->cmdOff}) {
    if (b == own) {
      if (b->isDown()) b->setFontColor(clRed);
    } else {
      b->setFontColor(clBlack);
    }
  }
  Mode = mode;
  if (reread) {
    try {
      f->ReadPar();
    } catch (const std::exception& e) {
      // A bad value leaves the file open; close it so "Сохранить" can write it. The click ends
      // here: no group, timer or report. The error goes to the application's error message from
      // here rather than by unwinding through the button's click code, which Qt does not
      // survive cleanly (its guards there are never freed).
      if (SettingsFileIsOpen()) CloseSettingsFile();
      Application::ShowException(e);
      return;
    }
  }
  for (Group g : groups) (f->*g)();
  if (analysis) {
    // start() would restart a running timer; a second click must keep the ticks' schedule.
    if (!f->TimerRender->isActive()) f->TimerRender->start();
  } else {
    f->TimerRender->stop();
  }
  f->SendUSB();
}

// "Автомат" clicked.
void TfrmMain::cmdAvtClick() {
  switchMode(this, cmdAvt, ModeAuto, false,
             {&TfrmMain::TrackDisable, &TfrmMain::TrackTDisable, &TfrmMain::TrackCMUDisable, &TfrmMain::ZadEnable},
             false);
}

// "Ручной" clicked.
void TfrmMain::cmdRucClick() {
  switchMode(this, cmdRuc, ModeManual, true,
             {&TfrmMain::TrackEnable, &TfrmMain::TrackTDisable, &TfrmMain::TrackCMUDisable, &TfrmMain::ZadDisable},
             false);
}

// "ЦМУ" clicked.
void TfrmMain::cmdCmuClick() {
  switchMode(this, cmdCmu, ModeCmu, true,
             {&TfrmMain::TrackDisable, &TfrmMain::TrackTDisable, &TfrmMain::ZadDisable, &TfrmMain::TrackCMUEnable},
             true);
}

// "По времени" clicked.
void TfrmMain::cmdTimeClick() {
  switchMode(this, cmdTime, ModeTimed, true,
             {&TfrmMain::TrackDisable, &TfrmMain::TrackTEnable, &TfrmMain::TrackCMUDisable, &TfrmMain::ZadDisable},
             false);
}

// "Выключить" clicked.
void TfrmMain::cmdOffClick() {
  switchMode(this, cmdOff, ModeOff, false,
             {&TfrmMain::TrackDisable, &TfrmMain::TrackTDisable, &TfrmMain::TrackCMUDisable, &TfrmMain::ZadDisable},
             false);
}
