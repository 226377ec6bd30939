// The manual brightness sliders and the timed-mode slider: their groups and their one
// position-change handler.
#include "controls/Colors.h"
#include "SecondsText.h"
#include "main.h"

namespace {
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clDarkOlive = 0x026A68;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPink = 0xFF80FF;

// A channel's digit-display gradient end at position p: the channel's colour at intensity p.
TColor RedAt(int p) { return TColor(p); }
TColor GreenAt(int p) { return TColor(p) << 8; }
TColor YellowAt(int p) { return TColor(p) | (TColor(p) << 8); }
TColor BlueAt(int p) { return TColor(p) << 16; }
}  // namespace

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
  tbR->setArrowColor(clRed);
  tbG->setArrowColor(clGreen);
  tbY->setArrowColor(clYellow);
  tbB->setArrowColor(clBlue);
  tbR->setColorFrom(clMaroon);
  tbG->setColorFrom(clGreen);
  tbY->setColorFrom(clDarkOlive);
  tbB->setColorFrom(clNavy);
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
  edR->setGradientTo(RedAt(tbR->position()));
  edG->setGradientTo(GreenAt(tbG->position()));
  edY->setGradientTo(YellowAt(tbY->position()));
  edB->setGradientTo(BlueAt(tbB->position()));
  edR->setValue(tbR->position());
  edG->setValue(tbG->position());
  edY->setValue(tbY->position());
  edB->setValue(tbB->position());
  for (ColorTrackBar* t : {tbR, tbG, tbY, tbB}) t->setArrowColor(clBtnFace);
  for (ColorTrackBar* t : {tbR, tbG, tbY, tbB}) t->setColorFrom(clBtnFace);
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
    TColor (*at)(int);
  };
  for (const Channel& c : {Channel{tbR, edR, &Settings.ColorR, RedAt}, Channel{tbG, edG, &Settings.ColorG, GreenAt},
                           Channel{tbY, edY, &Settings.ColorY, YellowAt}, Channel{tbB, edB, &Settings.ColorB, BlueAt}}) {
    if (s != c.bar) continue;
    const int p = c.bar->position();
    c.digits->setValue(p);
    if (Mode == ModeManual) *c.field = std::uint8_t(p);
    c.digits->setGradientTo(c.at(p));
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
