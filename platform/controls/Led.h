/*
 * Declares a round lamp widget whose boolean status picks which of two colours it paints, starting
 * on in lime with red for off; it has no signals, so changes come only through its setters.
 */
#pragma once
#include <QWidget>
#include "controls/Colors.h"

// Round indicator: status on shows colorOn, off shows colorOff. Never blinks, no event.
class Led : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool status READ status WRITE setStatus)
  Q_PROPERTY(uint colorOn READ colorOn WRITE setColorOn)
  Q_PROPERTY(uint colorOff READ colorOff WRITE setColorOff)
 public:
  explicit Led(QWidget* parent = nullptr);
  bool status() const { return status_; }
  TColor colorOn() const { return on_; }
  TColor colorOff() const { return off_; }
  void setStatus(bool s);
  void setColorOn(TColor c);
  void setColorOff(TColor c);
 protected:
  void paintEvent(QPaintEvent*) override;
 private:
  bool status_ = true;
  TColor on_ = clLime, off_ = clRed;
};
