#pragma once
#include <QAbstractButton>
#include "controls/Colors.h"

// Flat speed button. Buttons with the same non-zero groupIndex under one parent form an
// exclusive group: pressing one raises the one that was down, and a down button stays down
// when clicked again. click() is emitted on every click, after the down state is updated.
class SpeedButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(int groupIndex READ groupIndex WRITE setGroupIndex)
  Q_PROPERTY(bool down READ isDown WRITE setDown)
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
 public:
  explicit SpeedButton(QWidget* parent = nullptr);
  int groupIndex() const { return groupIndex_; }
  void setGroupIndex(int g) { groupIndex_ = g; }
  bool isDown() const { return down_; }
  void setDown(bool d);
  TColor fontColor() const { return fontColor_; }
  void setFontColor(TColor c);
  QSize sizeHint() const override;
 signals:
  void click();
 protected:
  void paintEvent(QPaintEvent*) override;
  void nextCheckState() override;
 private:
  void onClicked();
  int groupIndex_ = 0;
  bool down_ = false;
  TColor fontColor_ = clBlack;
};
