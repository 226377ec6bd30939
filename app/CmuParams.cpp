// Colour-music parameters: level bars, parameter editors and the compression choice.
#include <QString>
#include <cstdint>

#include "ChannelColors.h"
#include "PanelState.h"
#include "WholeValue.h"
#include "main.h"

namespace {
// Shows a level on its digit display, the gradient ending in the channel's colour at that
// intensity.
void showLevel(Digits* display, int p, const ChannelColors& channel) {
  display->setValue(p);
  display->setGradientTo(ChannelAt(channel, p));
}
}  // namespace

// A level bar moved, by the user or by a load. Its level is stored only in colour-music mode.
void TfrmMain::UsChange() {
  const QObject* s = sender();
  if (s == bR) {
    showLevel(edRed, bR->position(), RedChannel);
    if (Mode == ModeCmu) Settings.UrovenR = bR->position();
  } else if (s == bY) {
    showLevel(edYellow, bY->position(), YellowChannel);
    if (Mode == ModeCmu) Settings.UrovenY = bY->position();
  } else if (s == bG) {
    showLevel(edGreen, bG->position(), GreenChannel);
    if (Mode == ModeCmu) Settings.UrovenG = bG->position();
  } else if (s == bB) {
    showLevel(edBlue, bB->position(), BlueChannel);
    if (Mode == ModeCmu) Settings.UrovenB = bB->position();
  }
}

// A background-colour or parameter editor changed. Only the fade and the background delay
// travel in the report, so only they send.
void TfrmMain::ParamChange() {
  const QObject* s = sender();
  if (s == seFR) {
    Settings.FonR = static_cast<std::uint8_t>(wholeValue(seFR));
  } else if (s == seFG) {
    Settings.FonG = static_cast<std::uint8_t>(wholeValue(seFG));
  } else if (s == seFY) {
    Settings.FonY = static_cast<std::uint8_t>(wholeValue(seFY));
  } else if (s == seFB) {
    Settings.FonB = static_cast<std::uint8_t>(wholeValue(seFB));
  } else if (s == tbZat) {
    Settings.Zat = static_cast<std::uint16_t>(wholeValue(tbZat));
    SendUSB();
  } else if (s == tbZatF) {
    Settings.ZatF = static_cast<std::uint16_t>(wholeValue(tbZatF));
    SendUSB();
  } else if (s == tbSleep) {
    Settings.Sleep = static_cast<std::uint8_t>(wholeValue(tbSleep));
  } else if (s == tbARU) {
    Settings.ARU = static_cast<std::uint8_t>(wholeValue(tbARU));
  } else if (s == tbKind) {
    Settings.Kind = static_cast<std::uint8_t>(wholeValue(tbKind));
  } else if (s == tbOs) {
    // The float nearest the two-decimal base the user sees, whatever finer value the editor
    // might hold.
    Settings.Os = static_cast<float>(QString::number(tbOs->value(), 'f', 2).toDouble());
  }
}

// The compression choice changed. The base can be edited only for the logarithm.
void TfrmMain::rgTipCompClick() {
  const bool logarithm = rgTipComp->itemIndex() != 0;
  Settings.TipComp = logarithm ? 1 : 0;
  gbComp->setEnabled(logarithm);
  tbOs->setEnabled(logarithm);
  gbComp->setFontColor(logarithm ? clBlack : clGray);
}
