/*
 * Implements the round indicator: setters repaint only on a real change, and a colour change
 * repaints only when that colour is the one shown.
 */
#include "controls/Led.h"

#include <QPainter>
#include <QRadialGradient>

Led::Led(QWidget* parent) : QWidget(parent) {}

void Led::setStatus(bool s) {
  if (s == status_) return;
  status_ = s;
  update();
}

void Led::setColorOn(TColor c) {
  if (c == on_) return;
  on_ = c;
  if (status_) update();
}

void Led::setColorOff(TColor c) {
  if (c == off_) return;
  off_ = c;
  if (!status_) update();
}

void Led::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The diameter is the smaller side less 2, e.g. 20x14 gives 12 centred at x 4, y 1; a side of 2
  // or less draws nothing.
  const int d = qMin(width(), height()) - 2;
  if (d <= 0) return;
  const QRectF circle((width() - d) / 2.0, (height() - d) / 2.0, d, d);
  const QColor c = toQColor(status_ ? on_ : off_);
  // A highlight up and to the left gives the lamp its round look; the colour still dominates.
  QRadialGradient g(circle.center() - QPointF(d / 5.0, d / 5.0), d * 0.7);
  g.setColorAt(0, c.lighter(160));
  g.setColorAt(0.45, c);
  g.setColorAt(1, c.darker(140));
  p.setPen(QPen(c.darker(220), 1));
  p.setBrush(g);
  p.drawEllipse(circle);
}
