#include "Digits.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Paint.h"

namespace {
constexpr int kDigitWidth = 5;    // a digit's cell; the next digit starts right after it
constexpr int kDigitHeight = 10;
constexpr TColor kNavy = 0x800000;

// Segment bits a..g for the digits 0..9; the minus sign is g alone.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr unsigned char kMinus = 0x40;

// One-pixel segments inside a cell of kDigitWidth x kDigitHeight; the last column stays dark
// so that neighbouring digits do not run together.
void addSegments(QPainterPath& path, int x, int y, unsigned char bits) {
  const int r = x + kDigitWidth - 2, mid = y + kDigitHeight / 2, bottom = y + kDigitHeight - 1;
  auto h = [&](int yy) { path.addRect(x, yy, r - x + 1, 1); };
  auto v = [&](int xx, int y0, int y1) { path.addRect(xx, y0, 1, y1 - y0 + 1); };
  if (bits & 0x01) h(y);                 // a
  if (bits & 0x02) v(r, y, mid);         // b
  if (bits & 0x04) v(r, mid, bottom);    // c
  if (bits & 0x08) h(bottom);            // d
  if (bits & 0x10) v(x, mid, bottom);    // e
  if (bits & 0x20) v(x, y, mid);         // f
  if (bits & 0x40) h(mid);               // g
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
  const QColor navy = toQColor(kNavy);
  controls_paint::bevel(p, r, 1, navy);
  p.fillRect(r, navy);

  const QString text = QString::number(std::llround(value_));
  const int width = int(text.size()) * kDigitWidth;
  // Right-aligned with a small margin, centred vertically.
  int x = r.right() - 2 - width + 1;
  const int y = r.top() + (r.height() - kDigitHeight) / 2;
  QPainterPath lit;
  for (QChar ch : text) {
    const int d = ch.digitValue();
    const unsigned char bits = ch == QLatin1Char('-') ? kMinus : (d >= 0 && d <= 9 ? kSegments[d] : 0);
    addSegments(lit, x, y, bits);
    x += kDigitWidth;
  }
  // Horizontal bands converging on the middle line: the digits, centred, show the end colour.
  QLinearGradient g(0, r.top(), 0, r.bottom() + 1);
  g.setColorAt(0, toQColor(from_));
  g.setColorAt(0.5, toQColor(to_));
  g.setColorAt(1, toQColor(from_));
  p.fillPath(lit, g);
}
