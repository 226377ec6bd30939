#pragma once
#include <QWidget>
#include "controls/Colors.h"

// Horizontal colour track bar. A position outside min..max, or equal to the current one, is
// ignored; any other is stored and posChange() is emitted before setPosition() returns.
// A disabled bar takes no mouse input but still takes positions set by the program. Clicks,
// drags and arrow keys (after a click gives it the focus) set the position the same way.
// The layout sets min and max before position; a range change pulls the position inside it.
class ColorTrackBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int min READ min WRITE setMin)
  Q_PROPERTY(int max READ max WRITE setMax)
  Q_PROPERTY(int position READ position WRITE setPosition)
  Q_PROPERTY(uint arrowColor READ arrowColor WRITE setArrowColor)
  Q_PROPERTY(uint colorFrom READ colorFrom WRITE setColorFrom)
  Q_PROPERTY(uint colorTo READ colorTo WRITE setColorTo)
 public:
  explicit ColorTrackBar(QWidget* parent = nullptr);
  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  TColor arrowColor() const { return arrowColor_; }
  TColor colorFrom() const { return colorFrom_; }
  TColor colorTo() const { return colorTo_; }
  void setMin(int v);
  void setMax(int v);
  void setPosition(int p);
  void setArrowColor(TColor c);
  void setColorFrom(TColor c);
  void setColorTo(TColor c);
  QSize sizeHint() const override;
 signals:
  void posChange();
 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
 private:
  int positionAt(int x) const;
  int min_ = 0, max_ = 10, position_ = 0;
  TColor arrowColor_ = clBlack, colorFrom_ = clBlack, colorTo_ = clWhite;
};
