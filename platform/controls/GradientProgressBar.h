/*
 * Declares a vertical bar that fills from the bottom in proportion to position between min and
 * max, shading from barColorFrom at the bottom to barColorTo at the top over the color background.
 */
#pragma once
#include <QWidget>
#include "controls/Colors.h"

// Vertical gradient progress bar; setPosition clamps into min..max. No event.
// Setting a value it already has causes no repaint.
class GradientProgressBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int min READ min WRITE setMin)
  Q_PROPERTY(int max READ max WRITE setMax)
  Q_PROPERTY(int position READ position WRITE setPosition)
  Q_PROPERTY(uint barColorFrom READ barColorFrom WRITE setBarColorFrom)
  Q_PROPERTY(uint barColorTo READ barColorTo WRITE setBarColorTo)
  Q_PROPERTY(uint color READ color WRITE setColor)
 public:
  explicit GradientProgressBar(QWidget* parent = nullptr);
  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  TColor barColorFrom() const { return from_; }
  TColor barColorTo() const { return to_; }
  TColor color() const { return color_; }
  void setMin(int v);
  void setMax(int v);
  void setPosition(int p);
  void setBarColorFrom(TColor c);
  void setBarColorTo(TColor c);
  void setColor(TColor c);
 protected:
  void paintEvent(QPaintEvent*) override;
 private:
  // These keep min_ <= position_ <= max_; setMin and setMax drag the other bound along, e.g.
  // setMin(150) with max 100 makes max 150 and position 150.
  int min_ = 0, max_ = 100, position_ = 0;
  TColor from_ = clBlack, to_ = clRed, color_ = clBtnFace;
};
