#pragma once
#include <QWidget>
#include "controls/Colors.h"
#include "controls/FontColor.h"
class QLineEdit;
class QToolButton;

// Spin editor. value() always lies within minValue..maxValue: program and typed values are
// cut back to the nearer bound; a text that does not read as a number reads as the minimum.
// change() is emitted when the shown text changes and the value differs from the value when
// the previous change() ended (before the first: the design value); so setting the value
// already shown raises nothing, and a handler that sets another editor runs that editor's
// handler nested, before the setting returns. decimals() 0 is the whole-number kind; other
// counts show that many decimals with the locale's separator (QLocale()). Arrow buttons and
// Up/Down keys step by increment(). When the editor loses the focus its text shows value()
// again (an emptied "" shows the minimum); that re-shown text follows the rule above, so it
// raises change() only when it stands for another value (more decimals typed than shown).
// The layout sets minValue and maxValue before value.
// color is the field colour, fontColor the text colour (from the group box while parentFont).
class SpinEdit : public QWidget, public FontColorOwner {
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
  void setMinValue(double v);
  void setMaxValue(double v);
  void setValue(double v);
  void setIncrement(double v);
  void setDecimals(int d);
  void setCentered(bool c);
  void setColor(TColor c);
  QString text() const;
  QLineEdit* lineEdit() const { return edit_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }
  QSize sizeHint() const override;
 signals:
  void change();
 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void changeEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
 private:
  void setText(const QString& t);
  void textChanged();
  void step(double by);
  void showFontColor(bool changed) override;
  void updateLook();
  double parse(const QString& t) const;
  QString format(double v) const;
  double clamp(double v) const;
  QLineEdit* edit_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  double min_ = 0, max_ = 100, value_ = 0, increment_ = 1, lastEvent_ = 0;
  int decimals_ = 0;
  bool centered_ = false;
  TColor color_ = clWindow;
};
