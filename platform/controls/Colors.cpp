#include "controls/Colors.h"

#include <QGuiApplication>
#include <QPalette>

#include "controls/Paint.h"
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

QColor toQColor(TColor c) {
  if (c & 0x80000000u) {
    const QPalette pal = QGuiApplication::palette();
    switch (c & 0xFFu) {
      case 0x05: return pal.color(QPalette::Base);
      case 0x08: return pal.color(QPalette::Text);
      case 0x0D: return pal.color(QPalette::Highlight);
      case 0x0E: return pal.color(QPalette::HighlightedText);
      case 0x10: return pal.color(QPalette::Dark);
      case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
      case 0x12: return pal.color(QPalette::ButtonText);
      case 0x14: return pal.color(QPalette::Light);
      case 0x0F:
      default: return pal.color(QPalette::Button);
    }
  }
  return QColor(int(c & 0xFFu), int((c >> 8) & 0xFFu), int((c >> 16) & 0xFFu));
}

namespace controls_paint {

void frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  if (r.width() < 1 || r.height() < 1) return;
  p.setPen(topLeft);
  p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
  p.setPen(bottomRight);
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  r.adjust(1, 1, -1, -1);
}

void bevel(QPainter& p, QRect& r, int kind, const QColor& face) {
  const QColor shadow = toQColor(clBtnShadow), light = toQColor(clBtnHighlight);
  switch (kind) {
    case 1: frame3D(p, r, shadow, light); break;
    case 2: frame3D(p, r, light, shadow); break;
    case 3: frame3D(p, r, face, face); break;
    default: break;
  }
}

void sunkenEdge(QPainter& p, QRect& r) {
  const QPalette pal = QGuiApplication::palette();
  frame3D(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
  frame3D(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
}

void groupFrame(QPainter& p, const QRect& r, const QString& title, const QColor& text) {
  const QFontMetrics fm = p.fontMetrics();
  const int top = fm.height() / 2;
  const QRect caption(r.left() + 8, r.top(), title.isEmpty() ? 0 : fm.horizontalAdvance(title), fm.height());
  p.save();
  if (!caption.isEmpty()) p.setClipRegion(QRegion(r).subtracted(QRegion(caption)));
  const QRect frame(r.left(), r.top() + top, r.width() - 1, r.height() - top - 1);
  p.setPen(toQColor(clBtnShadow));
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  p.setPen(toQColor(clBtnHighlight));
  p.drawRect(frame.adjusted(1, 1, 0, 0));
  p.restore();
  if (!caption.isEmpty()) {
    p.setPen(text);
    p.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
  }
}

}  // namespace controls_paint
