#include "controls/SpeedButton.h"

#include <QPainter>

#include "controls/Paint.h"

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, &SpeedButton::onClicked);
}

void SpeedButton::setDown(bool d) {
  if (d == down_) return;
  down_ = d;
  if (d && groupIndex_ != 0 && parentWidget()) {
    for (QObject* o : parentWidget()->children()) {
      auto* b = qobject_cast<SpeedButton*>(o);
      if (b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
        b->down_ = false;
        b->update();
      }
    }
  }
  update();
}

void SpeedButton::setFontColor(TColor c) {
  if (c == fontColor_) return;
  fontColor_ = c;
  update();
}

QSize SpeedButton::sizeHint() const {
  const QSize t = fontMetrics().size(Qt::TextShowMnemonic, text());
  return {t.width() + 12, t.height() + 8};
}

void SpeedButton::nextCheckState() {}

// A click leaves a grouped button down (pressing a down button again keeps it down);
// the click event follows the new state.
void SpeedButton::onClicked() {
  if (groupIndex_ != 0) setDown(true);
  emit click();
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  const bool pressed = QAbstractButton::isDown();
  const bool sunken = down_ || pressed;
  QColor face = toQColor(clBtnFace);
  // A button held down (not by the mouse) shows a lighter face, as the platform's do.
  if (down_ && !pressed) face = face.lighter(108);
  p.fillRect(r, face);
  const QColor shadow = toQColor(clBtnShadow), light = toQColor(clBtnHighlight);
  if (sunken)
    controls_paint::frame3D(p, r, shadow, light);
  else if (underMouse() && isEnabled())
    controls_paint::frame3D(p, r, light, shadow);
  QRect textRect = rect();
  if (sunken) textRect.translate(1, 1);
  p.setFont(font());
  p.setPen(isEnabled() ? toQColor(fontColor_) : toQColor(clGrayText));
  p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
