#pragma once
#include <QFrame>
#include "controls/Colors.h"
#include "controls/FontColor.h"

class QEvent;
class QPaintEvent;

// Panel with outer and inner bevels (0 none, 1 lowered, 2 raised, 3 spaced), a fill colour
// and an optional centred caption. Setting a property to the value it has causes no repaint.
class Panel : public QFrame, public FontColorOwner {
  Q_OBJECT
  Q_PROPERTY(int bevelOuter READ bevelOuter WRITE setBevelOuter)
  Q_PROPERTY(int bevelInner READ bevelInner WRITE setBevelInner)
  Q_PROPERTY(uint color READ color WRITE setColor)
  Q_PROPERTY(QString caption READ caption WRITE setCaption)
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
 public:
  enum Bevel { None = 0, Lowered = 1, Raised = 2, Space = 3 };
  explicit Panel(QWidget* parent = nullptr);
  int bevelOuter() const { return outer_; }
  int bevelInner() const { return inner_; }
  TColor color() const { return color_; }
  QString caption() const { return caption_; }
  void setBevelOuter(int b);
  void setBevelInner(int b);
  void setColor(TColor c);
  void setCaption(const QString& s);
 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
 private:
  void showFontColor(bool changed) override;
  int outer_ = Raised, inner_ = None;
  TColor color_ = clBtnFace;
  QString caption_;
};
