/*
 * Implements the shared frame drawing: frame3D is the primitive that draws one pixel ring and
 * shrinks the rectangle, and bevel and sunkenEdge call it in sequence so each ring nests inside
 * the previous one. groupFrame instead clips out the caption before drawing, so the frame line
 * breaks where the title sits.
 */
#include "controls/Paint.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include "controls/Colors.h"

namespace controls_paint {

void frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  // An empty rectangle draws nothing and is left unshrunk.
  if (r.width() < 1 || r.height() < 1) return;
  p.setPen(topLeft);
  // The light lines stop one pixel short so the dark bottom and right lines own the corners.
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
  // The frame's top sits at half the font height, e.g. 7 for a height of 14, so it meets the
  // caption's middle.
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
