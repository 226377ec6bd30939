/*
 * Declares a button for a navigation pane whose look is set entirely by colour properties: three
 * gradient pairs for normal, hovered and pressed, a separator colour and two caption colours.
 * Every setter stores the colour and repaints even when the value is unchanged. The hover flag is
 * set by the enter and leave events and read by painting and by isHot.
 */
#pragma once
#include <QAbstractButton>
#include "controls/Colors.h"

// Navigation-pane button: a vertical gradient per state (normal, under the mouse, pressed)
// and a centred caption (Tahoma bold, fontColor; hotFontColor while the mouse is over it).
class NavPanelButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(uint fromColor READ fromColor WRITE setFromColor)
  Q_PROPERTY(uint toColor READ toColor WRITE setToColor)
  Q_PROPERTY(uint hotFromColor READ hotFromColor WRITE setHotFromColor)
  Q_PROPERTY(uint hotToColor READ hotToColor WRITE setHotToColor)
  Q_PROPERTY(uint downFromColor READ downFromColor WRITE setDownFromColor)
  Q_PROPERTY(uint downToColor READ downToColor WRITE setDownToColor)
  Q_PROPERTY(uint separatorColor READ separatorColor WRITE setSeparatorColor)
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(uint hotFontColor READ hotFontColor WRITE setHotFontColor)
 public:
  explicit NavPanelButton(QWidget* parent = nullptr);
  TColor fromColor() const { return from_; }
  TColor toColor() const { return to_; }
  TColor hotFromColor() const { return hotFrom_; }
  TColor hotToColor() const { return hotTo_; }
  TColor downFromColor() const { return downFrom_; }
  TColor downToColor() const { return downTo_; }
  TColor separatorColor() const { return separator_; }
  TColor fontColor() const { return font_; }
  TColor hotFontColor() const { return hotFont_; }
  void setFromColor(TColor c) {
    from_ = c;
    update();
  }
  void setToColor(TColor c) {
    to_ = c;
    update();
  }
  void setHotFromColor(TColor c) {
    hotFrom_ = c;
    update();
  }
  void setHotToColor(TColor c) {
    hotTo_ = c;
    update();
  }
  void setDownFromColor(TColor c) {
    downFrom_ = c;
    update();
  }
  void setDownToColor(TColor c) {
    downTo_ = c;
    update();
  }
  void setSeparatorColor(TColor c) {
    separator_ = c;
    update();
  }
  void setFontColor(TColor c) {
    font_ = c;
    update();
  }
  void setHotFontColor(TColor c) {
    hotFont_ = c;
    update();
  }
  // True between the mouse entering and leaving; the pressed gradient still takes precedence over
  // it while the button is held.
  bool isHot() const { return hot_; }
  QSize sizeHint() const override;
 signals:
  // Raised for each clicked signal of the base button, through the connection made in the
  // constructor.
  void click();
 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
 private:
  // The defaults give every state the same white-to-black gradient, so hover and press look no
  // different until their colours are set.
  TColor from_ = clWhite, to_ = clBlack, hotFrom_ = clWhite, hotTo_ = clBlack;
  TColor downFrom_ = clWhite, downTo_ = clBlack, separator_ = clGray;
  TColor font_ = clYellow, hotFont_ = clRed;
  bool hot_ = false;
};
