#include "controls/GroupBox.h"

#include <QEvent>
#include <QPainter>

#include "controls/Paint.h"

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent), FontColorOwner(this) {}

void GroupBox::showFontColor(bool changed) {
  if (changed) update();
  passFontColorDown();
}

void GroupBox::setColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  // The button face is the parent's colour: nothing of our own to fill.
  setAutoFillBackground(c != clBtnFace);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, toQColor(c));
  setPalette(pal);
}

void GroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  // A disabled group shows its caption greyed, whatever its font colour.
  controls_paint::groupFrame(p, rect(), title(), isEnabled() ? toQColor(fontColor()) : toQColor(clGrayText));
}

bool GroupBox::event(QEvent* e) {
  giveFontColorToPolishedChild(e);
  return QGroupBox::event(e);
}
