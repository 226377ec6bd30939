/*
 * Implements the navigation button's drawing: the pressed state wins over hover, which wins over
 * the normal gradient, and a one-pixel separator line runs along the bottom under the centred
 * caption.
 */
#include "controls/NavPanelButton.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>

NavPanelButton::NavPanelButton(QWidget* parent) : QAbstractButton(parent) {
  QFont f(QStringLiteral("Tahoma"));
  f.setBold(true);
  setFont(f);
  setFocusPolicy(Qt::NoFocus);
  // Every clicked signal is forwarded as click(), so code using this button connects to click.
  connect(this, &QAbstractButton::clicked, this, &NavPanelButton::click);
}

QSize NavPanelButton::sizeHint() const {
  const QSize t = fontMetrics().size(Qt::TextSingleLine, text());
  // The hint pads the caption by 16 horizontally and 8 vertically, e.g. text 60x13 asks for 76x21.
  return {t.width() + 16, t.height() + 8};
}

void NavPanelButton::enterEvent(QEnterEvent* e) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(e);
}

void NavPanelButton::leaveEvent(QEvent* e) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(e);
}

void NavPanelButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  TColor a = from_, b = to_;
  if (isDown()) {
    a = downFrom_;
    b = downTo_;
  } else if (hot_) {
    a = hotFrom_;
    b = hotTo_;
  }
  QLinearGradient g(0, r.top(), 0, r.bottom() + 1);
  g.setColorAt(0, toQColor(a));
  g.setColorAt(1, toQColor(b));
  p.fillRect(r, g);
  p.setPen(toQColor(separator_));
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.setFont(font());
  p.setPen(toQColor(hot_ ? hotFont_ : font_));
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}
