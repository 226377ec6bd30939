#include "controls/GradientProgressBar.h"

#include <QLinearGradient>
#include <QPainter>

GradientProgressBar::GradientProgressBar(QWidget* parent) : QWidget(parent) {}

void GradientProgressBar::setMin(int v) {
  if (v == min_) return;
  min_ = v;
  if (max_ < min_) max_ = min_;
  position_ = qBound(min_, position_, max_);
  update();
}

void GradientProgressBar::setMax(int v) {
  if (v == max_) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  position_ = qBound(min_, position_, max_);
  update();
}

void GradientProgressBar::setPosition(int p) {
  p = qBound(min_, p, max_);
  // The analysis tick sets every bar many times a second: no repaint for an unchanged value.
  if (p == position_) return;
  position_ = p;
  update();
}

void GradientProgressBar::setBarColorFrom(TColor c) {
  if (c == from_) return;
  from_ = c;
  update();
}

void GradientProgressBar::setBarColorTo(TColor c) {
  if (c == to_) return;
  to_ = c;
  update();
}

void GradientProgressBar::setColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  update();
}

void GradientProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, toQColor(color_));
  const int span = max_ - min_;
  if (span <= 0 || position_ <= min_) return;
  const int h = int(qint64(r.height()) * (position_ - min_) / span);
  // The gradient spans the whole height, so a low bar shows only its start colour.
  QLinearGradient g(0, r.bottom() + 1, 0, r.top());
  g.setColorAt(0, toQColor(from_));
  g.setColorAt(1, toQColor(to_));
  p.fillRect(QRect(r.left(), r.bottom() + 1 - h, r.width(), h), g);
}
