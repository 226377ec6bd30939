// The manual brightness sliders and the timed-mode slider: their groups and their one
// position-change handler.
#include <cstdint>
#include <initializer_list>

#include "ChannelColors.h"
#include "PanelState.h"
#include "SecondsText.h"
#include "controls/Colors.h"
#include "main.h"

void TfrmMain::TrackEnable() {
  for (QWidget* w : std::initializer_list<QWidget*>{tbR, edR, tbG, edG, tbY, edY, tbB, edB}) w->setEnabled(true);
  tbR->setPosition(Settings.ColorR);
  tbG->setPosition(Settings.ColorG);
  tbY->setPosition(Settings.ColorY);
  tbB->setPosition(Settings.ColorB);
  edR->setValue(tbR->position());
  edG->setValue(tbG->position());
  edY->setValue(tbY->position());
  edB->setValue(tbB->position());
  ColourChannelBar(tbR, RedChannel);
  ColourChannelBar(tbG, GreenChannel);
  ColourChannelBar(tbY, YellowChannel);
  ColourChannelBar(tbB, BlueChannel);
}

void TfrmMain::TrackDisable() {
  // Each move runs tbColorChange at once: in manual mode it stores the 0, and it always sends.
  tbR->setPosition(0);
  tbR->setEnabled(false);
  edR->setEnabled(false);
  tbG->setPosition(0);
  tbG->setEnabled(false);
  edG->setEnabled(false);
  tbY->setPosition(0);
  tbY->setEnabled(false);
  edY->setEnabled(false);
  tbB->setPosition(0);
  tbB->setEnabled(false);
  edB->setEnabled(false);
  edR->setGradientTo(ChannelAt(RedChannel, tbR->position()));
  edG->setGradientTo(ChannelAt(GreenChannel, tbG->position()));
  edY->setGradientTo(ChannelAt(YellowChannel, tbY->position()));
  edB->setGradientTo(ChannelAt(BlueChannel, tbB->position()));
  edR->setValue(tbR->position());
  edG->setValue(tbG->position());
  edY->setValue(tbY->position());
  edB->setValue(tbB->position());
  for (ColorTrackBar* t : {tbR, tbG, tbY, tbB}) ColourChannelBar(t, IdleChannel);
}

void TfrmMain::TrackTEnable() {
  tbT->setEnabled(true);
  lblT->setEnabled(true);
  lblName->setEnabled(true);
  tbT->setArrowColor(clRed);
  tbT->setColorFrom(clMaroon);
  tbT->setColorTo(clPink);
  tbT->setPosition(Settings.ZadT);  // a stored 0 lies outside 1..100 and is ignored
}

void TfrmMain::TrackTDisable() {
  tbT->setEnabled(false);
  lblT->setEnabled(false);
  lblName->setEnabled(false);
  tbT->setArrowColor(clBtnFace);
  tbT->setColorFrom(clGray);
  tbT->setColorTo(clSilver);
  tbT->setPosition(1);
  // Fixed, with a comma whatever the locale: it replaces what the move to 1 may have written.
  lblT->setText(QStringLiteral("0,3 сек"));
}

// A manual slider or the timed slider changed position (user, group load or input report).
void TfrmMain::tbColorChange() {
  const QObject* s = sender();
  struct Channel {
    ColorTrackBar* bar;
    Digits* digits;
    std::uint8_t* field;
    const ChannelColors& colors;
  };
  for (const Channel& c :
       {Channel{tbR, edR, &Settings.ColorR, RedChannel}, Channel{tbG, edG, &Settings.ColorG, GreenChannel},
        Channel{tbY, edY, &Settings.ColorY, YellowChannel}, Channel{tbB, edB, &Settings.ColorB, BlueChannel}}) {
    if (s != c.bar) continue;
    const int p = c.bar->position();
    c.digits->setValue(p);
    if (Mode == ModeManual) *c.field = std::uint8_t(p);
    c.digits->setGradientTo(ChannelAt(c.colors, p));
    SendUSB();
    return;
  }
  if (s == tbT) {
    const int p = tbT->position();
    // Steps of 255 ms, held in single precision as the label shows it.
    const float t = float(double(p * 255) / 1000.0);
    lblT->setText(SecondsText(t, 1));
    if (Mode == ModeTimed) Settings.ZadT = std::uint8_t(p);
    SendUSB();
  }
}
