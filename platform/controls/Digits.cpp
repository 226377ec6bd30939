#include "controls/Digits.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "controls/Paint.h"

namespace {
// Segment geometry: horizontal segments 5 pixels wide, vertical ones 10 high, sharing their
// corner pixels, so a digit is 5 x 19 and fills a 21-pixel display inside its bevel. Digit
// cells follow each other with no gap; a cell's last column stays dark, else the strokes of
// neighbouring digits would merge into one and the number could not be read.
constexpr int kSegWidth = 5;
constexpr int kSegHeight = 10;
constexpr int kDigitWidth = kSegWidth + 1;
constexpr int kDigitHeight = 2 * kSegHeight - 1;

// Segment bits a..g for the digits 0..9; the minus sign is g alone.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr unsigned char kMinus = 0x40;

void addSegments(QPainterPath& path, int x, int y, unsigned char bits) {
  const int r = x + kSegWidth - 1, mid = y + kSegHeight - 1, bottom = y + kDigitHeight - 1;
  auto h = [&](int yy) { path.addRect(x, yy, kSegWidth, 1); };
  auto v = [&](int xx, int y0) { path.addRect(xx, y0, 1, kSegHeight); };
  if (bits & 0x01) h(y);       // a
  if (bits & 0x02) v(r, y);    // b
  if (bits & 0x04) v(r, mid);  // c
  if (bits & 0x08) h(bottom);  // d
  if (bits & 0x10) v(x, mid);  // e
  if (bits & 0x20) v(x, y);    // f
  if (bits & 0x40) h(mid);     // g
}
}  // namespace

Digits::Digits(QWidget* parent) : QWidget(parent) {}

void Digits::setValue(double v) {
  if (v == value_) return;
  value_ = v;
  update();
}

void Digits::setGradientFrom(TColor c) {
  if (c == from_) return;
  from_ = c;
  update();
}

void Digits::setGradientTo(TColor c) {
  if (c == to_) return;
  to_ = c;
  update();
}

void Digits::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  const QColor navy = toQColor(clNavy);
  controls_paint::bevel(p, r, 1, navy);
  p.fillRect(r, navy);

  const QString text = QString::number(std::llround(value_));
  const int width = int(text.size()) * kDigitWidth - 1;
  // Right-aligned with a small margin, centred vertically.
  int x = r.right() - 2 - width + 1;
  const int y = r.top() + qMax(0, (r.height() - kDigitHeight) / 2);
  QPainterPath lit;
  for (QChar ch : text) {
    const int d = ch.digitValue();
    const unsigned char bits = ch == QLatin1Char('-') ? kMinus : (d >= 0 && d <= 9 ? kSegments[d] : 0);
    addSegments(lit, x, y, bits);
    x += kDigitWidth;
  }
  // The gradient runs across the display and ends, at the right where the digits stand, in
  // the end colour.
  QLinearGradient g(r.left(), 0, r.right() + 1, 0);
  g.setColorAt(0, toQColor(from_));
  g.setColorAt(1, toQColor(to_));
  p.fillPath(lit, g);
}
