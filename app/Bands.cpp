// Band edges: the eight band-edge editors and the band markers over the frequency scale.
#include <algorithm>
#include <cmath>

#include "PanelState.h"
#include "main.h"

namespace {
// Scale position of a frequency: the group is 841 px wide for 0..10000 Hz. The constants are
// single-precision and the arithmetic extended, so the truncation matches the scale drawn.
int scaleX(double hz) { return static_cast<int>(std::trunc(static_cast<long double>(hz) * 841.0f / 10000.0f)); }

// A low edge above the high edge gives a width of zero or less, which a widget cannot have:
// the computed width is kept in the marker's "markerWidth" property (what the next placement
// and the tests read) and the marker then shows nothing.
void setMarker(QWidget* marker, int left, int width) {
  marker->setProperty("markerWidth", width);
  marker->setGeometry(left, marker->y(), std::max(width, 0), marker->height());
}

// Places a marker by the channel's low edge; its right end lands at x(high) - 2.
void placeByLow(QWidget* marker, const SpinEdit* low, const SpinEdit* high) {
  int left = scaleX(low->value());
  if (left == 0) left = 2;  // clear of the scale's 0 Hz tick; a left edge of 1 stays
  setMarker(marker, left, scaleX(high->value()) - (left + 2));
}

// Resizes a marker by the channel's high edge from its current left edge; the right end
// lands at x(high) + 2.
void placeByHigh(QWidget* marker, const SpinEdit* high) {
  const int left = marker->x();
  setMarker(marker, left, scaleX(high->value()) - (left - 2));
}
}  // namespace

// A band-edge editor changed: store the edge and move that channel's marker. Never sent.
void TfrmMain::FreqChange() {
  const QObject* s = sender();
  if (s == seMinR) {
    Settings.FreqMinR = seMinR->value();
    PolosaRmin();
  }
  if (s == seMaxR) {
    Settings.FreqMaxR = seMaxR->value();
    PolosaRmax();
  }
  if (s == seMinG) {
    Settings.FreqMinG = seMinG->value();
    PolosaGmin();
  }
  if (s == seMaxG) {
    Settings.FreqMaxG = seMaxG->value();
    PolosaGmax();
  }
  if (s == seMinY) {
    Settings.FreqMinY = seMinY->value();
    PolosaYmin();
  }
  if (s == seMaxY) {
    Settings.FreqMaxY = seMaxY->value();
    PolosaYmax();
  }
  if (s == seMinB) {
    Settings.FreqMinB = seMinB->value();
    PolosaBmin();
  }
  if (s == seMaxB) {
    Settings.FreqMaxB = seMaxB->value();
    PolosaBmax();
  }
}

void TfrmMain::PolosaRmin() { placeByLow(polR, seMinR, seMaxR); }
void TfrmMain::PolosaRmax() { placeByHigh(polR, seMaxR); }
void TfrmMain::PolosaGmin() { placeByLow(polG, seMinG, seMaxG); }
void TfrmMain::PolosaGmax() { placeByHigh(polG, seMaxG); }
void TfrmMain::PolosaYmin() { placeByLow(polY, seMinY, seMaxY); }
void TfrmMain::PolosaYmax() { placeByHigh(polY, seMaxY); }
void TfrmMain::PolosaBmin() { placeByLow(polB, seMinB, seMaxB); }
void TfrmMain::PolosaBmax() { placeByHigh(polB, seMaxB); }
