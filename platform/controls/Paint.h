#pragma once
#include <QColor>
#include <QRect>
#include <QString>
class QPainter;

// Drawing shared by the controls: the bevels and edges of the platform's look.
namespace controls_paint {
// One-pixel frame, top and left in topLeft, bottom and right in bottomRight; r shrinks by 1.
void frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight);
// A panel bevel (0 none, 1 lowered, 2 raised, 3 space) one pixel wide; r shrinks past it.
void bevel(QPainter& p, QRect& r, int kind, const QColor& face);
// The two-pixel sunken edge of an edit field; r shrinks by 2.
void sunkenEdge(QPainter& p, QRect& r);
// A group box: an etched frame whose top line runs through the middle of the caption, the
// caption at left 8 in the given colour.
void groupFrame(QPainter& p, const QRect& r, const QString& title, const QColor& text);
}  // namespace controls_paint
