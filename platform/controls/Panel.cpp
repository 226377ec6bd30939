/*
 * Implements the panel: paint draws the outer bevel, then the inner bevel inside it, then fills
 * what is left with the panel colour and centres the caption there.
 */
#include "controls/Panel.h"

#include <QEvent>
#include <QPainter>

#include "controls/Paint.h"

Panel::Panel(QWidget* parent) : QFrame(parent), FontColorOwner(this) {}

void Panel::setBevelOuter(int b) {
  if (b == outer_) return;
  outer_ = b;
  update();
}

void Panel::setBevelInner(int b) {
  if (b == inner_) return;
  inner_ = b;
  update();
}

void Panel::setColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  update();
}

void Panel::setCaption(const QString& s) {
  if (s == caption_) return;
  caption_ = s;
  update();
}

void Panel::showFontColor(bool changed) {
  // A font colour change repaints only when there is a caption to show it, but is always passed on
  // to the children.
  if (changed && !caption_.isEmpty()) update();
  passFontColorDown();
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor face = toQColor(color_);
  QRect r = rect();
  controls_paint::bevel(p, r, outer_, face);
  controls_paint::bevel(p, r, inner_, face);
  p.fillRect(r, face);
  if (!caption_.isEmpty()) {
    p.setPen(toQColor(fontColor()));
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption_);
  }
}

bool Panel::event(QEvent* e) {
  giveFontColorToPolishedChild(e);
  return QFrame::event(e);
}
