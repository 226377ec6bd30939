/*
 * Draws a horizontal gradient bar with a triangular marker under it, and turns clicks, drags and
 * keys into positions. Painting and hit-testing share the bar rectangle from barRect, so a pixel
 * column maps to the same position both ways. Every input path clamps through positionAt or qBound
 * and then calls setPosition, which alone emits posChange.
 */
#include "controls/ColorTrackBar.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "controls/Paint.h"

namespace {
constexpr int kArrowHalf = 5;  // half the marker's base; the bar is inset by it on both sides
constexpr int kArrowHeight = 6;
}  // namespace

ColorTrackBar::ColorTrackBar(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::ClickFocus); }

void ColorTrackBar::setMin(int v) {
  if (v == min_) return;
  min_ = v;
  // Keeps min <= max: raising min past max drags max along with it.
  if (max_ < min_) max_ = min_;
  // The position stays within the range; the layout sets the range before the position.
  if (position_ < min_) position_ = min_;
  update();
}

void ColorTrackBar::setMax(int v) {
  if (v == max_) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  if (position_ > max_) position_ = max_;
  update();
}

void ColorTrackBar::setPosition(int p) {
  if (p < min_ || p > max_ || p == position_) return;
  position_ = p;
  update();
  emit posChange();
}

void ColorTrackBar::setArrowColor(TColor c) {
  if (c == arrowColor_) return;
  arrowColor_ = c;
  update();
}

void ColorTrackBar::setColorFrom(TColor c) {
  if (c == colorFrom_) return;
  colorFrom_ = c;
  update();
}

void ColorTrackBar::setColorTo(TColor c) {
  if (c == colorTo_) return;
  colorTo_ = c;
  update();
}

QSize ColorTrackBar::sizeHint() const { return {150, 25}; }

// Track geometry inside the one-pixel border: the bar on top, the marker below it.
static QRect barRect(const QRect& all) {
  // For the 150 x 25 size hint: inner is 148 x 23 at (1,1), so the bar is at x 7, y 3, and is 136
  // wide and 12 high. The qMax calls keep a tiny widget's bar at least 1 x 2.
  const QRect inner = all.adjusted(1, 1, -1, -1);
  return QRect(inner.left() + kArrowHalf + 1, inner.top() + 2, qMax(1, inner.width() - 2 * kArrowHalf - 2),
               qMax(2, inner.height() - kArrowHeight - 5));
}

int ColorTrackBar::positionAt(int x) const {
  const QRect bar = barRect(rect());
  // An empty range or a one-pixel bar has no scale to divide by, so it gives min_.
  if (max_ <= min_ || bar.width() <= 1) return min_;
  // With the bar at x 7, 136 wide, and range 0..10, x 75 gives f = 68/135 ≈ 0.504, which rounds to
  // 5. A click left of the bar gives a negative f, and qBound turns it into min_.
  const double f = double(x - bar.left()) / double(bar.width() - 1);
  const int p = min_ + int(std::lround(f * (max_ - min_)));
  return qBound(min_, p, max_);
}

void ColorTrackBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  const QColor face = toQColor(clBtnFace);
  controls_paint::frame3D(p, r, toQColor(clBtnShadow), toQColor(clBtnHighlight));
  p.fillRect(r, face);

  const QRect bar = barRect(rect());
  QLinearGradient g(bar.left(), 0, bar.right(), 0);
  g.setColorAt(0, toQColor(colorFrom_));
  g.setColorAt(1, toQColor(colorTo_));
  p.fillRect(bar, g);
  QRect edge = bar.adjusted(-1, -1, 1, 1);
  p.setPen(toQColor(clBtnShadow));
  p.drawRect(edge.adjusted(0, 0, -1, -1));

  const int span = max_ - min_;
  // Inverse of positionAt: position 5 of 0..10 gives 7 + lround(67.5) = 75, which maps back to 5.
  const int x = bar.left() + (span > 0 ? int(std::lround(double(position_ - min_) * (bar.width() - 1) / span)) : 0);
  const int top = bar.bottom() + 2;
  // The half-pixel offsets centre the antialiased triangle on pixel column x. The apex touches the
  // bar, and the base reaches kArrowHalf to each side.
  const QPointF tri[3] = {QPointF(x + 0.5, top), QPointF(x - kArrowHalf + 0.5, top + kArrowHeight),
                          QPointF(x + kArrowHalf + 0.5, top + kArrowHeight)};
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(toQColor(clBlack), 1));
  p.setBrush(toQColor(arrowColor_));
  p.drawPolygon(tri, 3);
}

void ColorTrackBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  setPosition(positionAt(int(e->position().x())));
}

void ColorTrackBar::mouseMoveEvent(QMouseEvent* e) {
  // A move event carries no button of its own, so a drag is recognised by the held buttons.
  if (!(e->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(e);
  setPosition(positionAt(int(e->position().x())));
}

void ColorTrackBar::keyPressEvent(QKeyEvent* e) {
  // A page is a tenth of the range, at least 1: 0..10 gives 1, 0..255 gives 25.
  const int page = qMax(1, (max_ - min_) / 10);
  int p = position_;
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: p -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Up: p += 1; break;
    case Qt::Key_PageDown: p -= page; break;
    case Qt::Key_PageUp: p += page; break;
    case Qt::Key_Home: p = min_; break;
    case Qt::Key_End: p = max_; break;
    default: return QWidget::keyPressEvent(e);
  }
  // Clamping makes PageUp near the end land on max_, where setPosition would otherwise reject the
  // step.
  setPosition(qBound(min_, p, max_));
}
