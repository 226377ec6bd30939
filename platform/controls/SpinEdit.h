#pragma once
#include <QWidget>
#include "Colors.h"
class QLineEdit;
class QToolButton;

// Spin editor. value() always lies within minValue..maxValue: program and typed values are
// clamped; a text that does not read as a number reads as the minimum. change() is emitted
// when the shown text changes and the value differs from the value when the previous change()
// ended (before the first: the design value). decimals() 0 is the whole-number kind; other
// counts show that many decimals with the locale's separator. Arrow buttons/keys step by
// increment(). Setting another editor's value inside a handler runs its handler nested.
class SpinEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
  Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(double value READ value WRITE setValue)
  Q_PROPERTY(double increment READ increment WRITE setIncrement)
  Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
  Q_PROPERTY(bool centered READ centered WRITE setCentered)
  Q_PROPERTY(uint color READ color WRITE setColor)
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
 public:
  explicit SpinEdit(QWidget* parent = nullptr);
  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  double value() const { return value_; }
  double increment() const { return increment_; }
  int decimals() const { return decimals_; }
  bool centered() const { return centered_; }
  TColor color() const { return color_; }
  TColor fontColor() const { return fontColor_; }
  bool parentFont() const { return parentFont_; }
  void setMinValue(double v);
  void setMaxValue(double v);
  void setValue(double v);
  void setIncrement(double v);
  void setDecimals(int d);
  void setCentered(bool c);
  void setColor(TColor c);
  void setFontColor(TColor c);
  void setParentFont(bool p);
  QString text() const;
  QLineEdit* lineEdit() const { return edit_; }
 signals:
  void change();
 protected:
  void changeEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void resizeEvent(QResizeEvent*) override;
 private:
  void showValue();
  void textEdited(const QString& t);
  void raiseChange();
  void updateLook();
  QLineEdit* edit_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  double min_ = 0, max_ = 100, value_ = 0, increment_ = 1, lastEvent_ = 0;
  int decimals_ = 0;
  bool centered_ = false, parentFont_ = true;
  TColor color_ = clWindow, fontColor_ = clWindowText;
};
