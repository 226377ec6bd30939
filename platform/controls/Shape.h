#pragma once
#include <QWidget>

class QPaintEvent;

// Rectangle shape with a black outline and black fill at the scale's widths (solid lines).
class Shape : public QWidget {
  Q_OBJECT
 public:
  explicit Shape(QWidget* parent = nullptr);
 protected:
  void paintEvent(QPaintEvent*) override;
};
