#pragma once
#include <QLabel>
#include "controls/Colors.h"
#include "controls/FontColor.h"

// Label with a platform font colour that may come from its group box.
class Label : public QLabel, public FontColorOwner {
  Q_OBJECT
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
 public:
  explicit Label(QWidget* parent = nullptr);
 private:
  void showFontColor(bool changed) override;
};
