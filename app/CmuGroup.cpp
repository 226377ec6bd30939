// The colour-music group: switching it between working and idle.
#include <cstdint>
#include <initializer_list>

#include "ChannelColors.h"
#include "PanelState.h"
#include "WholeValue.h"
#include "main.h"

// Entering colour-music mode (Mode is already 3 and the settings file freshly read): enable
// and colour the group, then load every control from Settings. The loads run the controls'
// handlers, which store what is shown and may send, so their order matters.
void TfrmMain::TrackCMUEnable() {
  for (QWidget* w : std::initializer_list<QWidget*>{bR, edRed, bG, edGreen, bY, edYellow, bB, edBlue})
    w->setEnabled(true);
  ColourChannelBar(bR, RedChannel);
  ColourChannelBar(bG, GreenChannel);
  ColourChannelBar(bY, YellowChannel);
  ColourChannelBar(bB, BlueChannel);
  gbUroven->setEnabled(true);
  gbUroven->setFontColor(clBlack);
  for (SpinEdit* e : {seMinR, seMaxR, seMinG, seMaxG, seMinY, seMaxY, seMinB, seMaxB}) e->setEnabled(true);
  lblKind->setFontColor(clBlack);
  lblSleep->setFontColor(clBlack);
  lblARU->setFontColor(clBlack);
  lblZat->setFontColor(clBlack);
  rgTipComp->setFontColor(clBlack);
  for (SpinEdit* e : {tbKind, tbSleep, tbARU, tbZat, tbOs}) e->setEnabled(true);
  seFR->setEnabled(true);
  seFR->setColor(RedChannel.pure);
  seFG->setEnabled(true);
  seFG->setColor(GreenChannel.pure);
  seFY->setEnabled(true);
  seFY->setColor(YellowChannel.pure);
  seFB->setEnabled(true);
  seFB->setColor(BlueChannel.pure);

  // A level outside 1..255 is ignored by its bar and stays in Settings as it is.
  bR->setPosition(Settings.UrovenR);
  bG->setPosition(Settings.UrovenG);
  bY->setPosition(Settings.UrovenY);
  bB->setPosition(Settings.UrovenB);

  LoadBandAndParameterEditors();

  // Any stored kind above 1 selects the last item, "Логарифм".
  rgTipComp->setItemIndex(Settings.TipComp);
  const bool logarithm = rgTipComp->itemIndex() != 0;
  gbComp->setEnabled(logarithm);
  tbOs->setEnabled(logarithm);
  gbComp->setFontColor(logarithm ? clBlack : clGray);

  // A stored 0 shows as 1 without a change event; the fields follow what is shown regardless.
  Settings.Zat = static_cast<std::uint16_t>(wholeValue(tbZat));
  Settings.ZatF = static_cast<std::uint16_t>(wholeValue(tbZatF));
}

// Leaving colour-music mode (Mode already changed): level bars to 1, group off and greyed.
// The bars that move update their displays; with Mode not 3 the stored levels stay.
void TfrmMain::TrackCMUDisable() {
  bR->setPosition(1);
  bG->setPosition(1);
  bY->setPosition(1);
  bB->setPosition(1);
  for (QWidget* w : std::initializer_list<QWidget*>{bR, edRed, bG, edGreen, bY, edYellow, bB, edBlue})
    w->setEnabled(false);
  for (ColorTrackBar* b : {bR, bG, bY, bB}) ColourChannelBar(b, IdleChannel);
  gbUroven->setEnabled(false);
  gbUroven->setFontColor(clGray);
  for (SpinEdit* e : {seMinR, seMaxR, seMinG, seMaxG, seMinY, seMaxY, seMinB, seMaxB}) e->setEnabled(false);
  lblKind->setFontColor(clGray);
  lblSleep->setFontColor(clGray);
  lblARU->setFontColor(clGray);
  lblZat->setFontColor(clGray);
  rgTipComp->setFontColor(clGray);
  for (SpinEdit* e : {tbKind, tbSleep, tbARU, tbZat, tbOs}) e->setEnabled(false);
  for (SpinEdit* e : {seFR, seFG, seFY, seFB}) {
    e->setEnabled(false);
    e->setColor(IdleChannel.pure);
  }
}

// Loads the band edges (each pair, then both marker placements), the background colour and the
// parameters, in this order; each load that changes what an editor shows runs its handler.
void TfrmMain::LoadBandAndParameterEditors() {
  // The explicit placements place each marker even when neither editor changed.
  seMinR->setValue(static_cast<double>(Settings.FreqMinR));
  seMaxR->setValue(static_cast<double>(Settings.FreqMaxR));
  PolosaRmin();
  PolosaRmax();
  seMinG->setValue(static_cast<double>(Settings.FreqMinG));
  seMaxG->setValue(static_cast<double>(Settings.FreqMaxG));
  PolosaGmin();
  PolosaGmax();
  seMinY->setValue(static_cast<double>(Settings.FreqMinY));
  seMaxY->setValue(static_cast<double>(Settings.FreqMaxY));
  PolosaYmin();
  PolosaYmax();
  seMinB->setValue(static_cast<double>(Settings.FreqMinB));
  seMaxB->setValue(static_cast<double>(Settings.FreqMaxB));
  PolosaBmin();
  PolosaBmax();

  seFR->setValue(Settings.FonR);
  seFG->setValue(Settings.FonG);
  seFY->setValue(Settings.FonY);
  seFB->setValue(Settings.FonB);
  tbKind->setValue(Settings.Kind);
  tbSleep->setValue(Settings.Sleep);
  tbARU->setValue(Settings.ARU);
  tbZat->setValue(Settings.Zat);
  tbZatF->setValue(Settings.ZatF);
  tbOs->setValue(Settings.Os);
}
