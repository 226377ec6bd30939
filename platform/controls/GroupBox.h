#pragma once
#include <QGroupBox>
#include "controls/Colors.h"
#include "controls/FontColor.h"

class QEvent;
class QPaintEvent;

// Group box whose caption font colour reaches the controls inside it that have no font of
// their own, down through nested group boxes. color is the background (clBtnFace: the
// parent's).
class GroupBox : public QGroupBox, public FontColorOwner {
  Q_OBJECT
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
  Q_PROPERTY(uint color READ color WRITE setColor)
 public:
  explicit GroupBox(QWidget* parent = nullptr);
  TColor color() const { return color_; }
  void setColor(TColor c);
 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
 private:
  void showFontColor(bool changed) override;
  TColor color_ = clBtnFace;
};
