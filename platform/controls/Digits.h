#pragma once
#include <QWidget>
#include "controls/Colors.h"

// Seven-segment digit display of the whole-number value, right-aligned (segments 5 wide, 10
// high, no gap; navy unlit segments and background; lowered inner bevel). Lit segments take a
// horizontal gradient from gradientFrom at the left to gradientTo at the right. No event;
// setting the value or a colour it already has causes no repaint.
class Digits : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double value READ value WRITE setValue)
  Q_PROPERTY(uint gradientFrom READ gradientFrom WRITE setGradientFrom)
  Q_PROPERTY(uint gradientTo READ gradientTo WRITE setGradientTo)
 public:
  explicit Digits(QWidget* parent = nullptr);
  double value() const { return value_; }
  TColor gradientFrom() const { return from_; }
  TColor gradientTo() const { return to_; }
  void setValue(double v);
  void setGradientFrom(TColor c);
  void setGradientTo(TColor c);
 protected:
  void paintEvent(QPaintEvent*) override;
 private:
  double value_ = 0;
  TColor from_ = clBlack, to_ = clWhite;
};
