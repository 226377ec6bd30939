#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "Analysis.h"
#include "PanelState.h"
#include "main.h"
#include "sound/SoundLayer.h"

// TimerRender fired: one analysis tick of colour-music mode.
void TfrmMain::TimerRenderTimer() {
  if (Mode != ModeCmu) return;

  // The layer writes its bins through a void*: only this ties its count to the analysis's.
  static_assert(SoundFftBins == AnalysisBins, "the sound layer fills exactly the bins the analysis reads");
  // Zeroed before the fetch: a failed fetch (no recording) reads as silence. Entry 2048 stays 0.
  float spectrum[AnalysisBins + 1] = {};
  Sound().ChannelGetData(RecordHandle, spectrum, SoundDataFft4096);

  const ChannelBand bands[AnalysisChannels] = {
      {Settings.FreqMinR, Settings.FreqMaxR, Settings.UrovenR},
      {Settings.FreqMinY, Settings.FreqMaxY, Settings.UrovenY},
      {Settings.FreqMinG, Settings.FreqMaxG, Settings.UrovenG},
      {Settings.FreqMinB, Settings.FreqMaxB, Settings.UrovenB},
  };
  const Compression kind = rgTipComp->itemIndex() == 0 ? Compression::SquareRoot : Compression::Logarithm;
  const SpectrumLevels r = AnalyseSpectrum(spectrum, kind, Settings.Os, Settings.ARU, Settings.Kind, bands);

  GradientProgressBar* const bars[AnalysisBars] = {BarL1, BarL2,  BarL3,  BarL4,  BarL5,  BarL6,  BarL7,  BarL8,
                                                   BarL9, BarL10, BarL11, BarL12, BarL13, BarL14, BarL15, BarL16};
  for (int i = 0; i < AnalysisBars; ++i) {
    const std::int32_t level = r.Bars[i];
    if (level > 50)
      bars[i]->setBarColorTo(clRed);
    else if (level > 40)
      bars[i]->setBarColorTo(clYellow);
    else if (level > 0)
      bars[i]->setBarColorTo(clLime);
    bars[i]->setPosition(level);
  }

  struct Indicator {
    Panel* panel;
    TColor colour;
  };
  const Indicator indicators[AnalysisChannels] = {{pnlR, clRed}, {pnlY, clYellow}, {pnlG, clLime}, {pnlB, clBlue}};
  for (int c = 0; c < AnalysisChannels; ++c) {
    if (r.Channels[c] >= 255) {
      indicators[c].panel->setCaption(QStringLiteral("!"));
      indicators[c].panel->setColor(indicators[c].colour);
    } else {
      indicators[c].panel->setColor(clBtnFace);
      indicators[c].panel->setCaption(QString());
    }
  }

  // Clamped, not wrapped: a channel louder than full stays full, and a negative one dark.
  auto output = [](std::int32_t n) { return static_cast<std::uint8_t>(std::clamp<std::int32_t>(n, 0, 255)); };
  Settings.ColorR = output(r.Channels[ChanRed]);
  Settings.ColorY = output(r.Channels[ChanYellow]);
  Settings.ColorG = output(r.Channels[ChanGreen]);
  Settings.ColorB = output(r.Channels[ChanBlue]);
  SendUSB();

  // A poll delay of 0 (only from a hand-edited file) would spin the event loop. An unchanged
  // interval is not set again: setting it restarts the period.
  const int interval = Settings.Sleep ? Settings.Sleep : 1;
  if (TimerRender->interval() != interval) TimerRender->setInterval(interval);
}
