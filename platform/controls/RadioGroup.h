#pragma once
#include <QGroupBox>
#include "controls/Colors.h"
#include "controls/FontColor.h"
class QRadioButton;

// Radio group with items in columns. setItemIndex to another item selects it and emits
// click() before returning; the current index does nothing; an index above the last item
// selects the last. A user's choice that changes the selection emits click() as well.
class RadioGroup : public QGroupBox, public FontColorOwner {
  Q_OBJECT
  Q_PROPERTY(QStringList items READ items WRITE setItems)
  Q_PROPERTY(int columns READ columns WRITE setColumns)
  Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
 public:
  explicit RadioGroup(QWidget* parent = nullptr);
  QStringList items() const { return items_; }
  int columns() const { return columns_; }
  int itemIndex() const { return index_; }
  void setItems(const QStringList& items);
  void setColumns(int c);
  void setItemIndex(int i);
  QRadioButton* button(int i) const;
 signals:
  void click();
 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;
 private:
  void buttonToggled(int i, bool on);
  void showFontColor(bool changed) override;
  void rebuild();
  void relayout();
  QStringList items_;
  QList<QRadioButton*> buttons_;
  int columns_ = 1, index_ = -1;
};
