#include "controls/RadioGroup.h"

#include <QEvent>
#include <QPainter>
#include <QRadioButton>

#include "controls/Paint.h"

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), FontColorOwner(this) {}

QRadioButton* RadioGroup::button(int i) const { return i >= 0 && i < buttons_.size() ? buttons_[i] : nullptr; }

void RadioGroup::setItems(const QStringList& items) {
  items_ = items;
  rebuild();
}

void RadioGroup::setColumns(int c) {
  c = qMax(1, c);
  if (c == columns_) return;
  columns_ = c;
  relayout();
}

// Selects item i (an index above the last selects the last, below -1 means none) and
// raises click() when the selection changed.
void RadioGroup::setItemIndex(int i) {
  i = qBound(-1, i, int(buttons_.size()) - 1);
  if (i == index_) return;
  if (QRadioButton* old = button(index_)) {
    old->setAutoExclusive(false);  // an exclusive button cannot be unchecked directly
    QSignalBlocker block(old);
    old->setChecked(false);
    old->setAutoExclusive(true);
  }
  index_ = i;
  if (QRadioButton* b = button(i)) {
    QSignalBlocker block(b);
    b->setChecked(true);
    emit click();
  }
}

void RadioGroup::buttonToggled(int i, bool on) {
  if (!on || i == index_) return;
  index_ = i;
  emit click();
}

void RadioGroup::showFontColor(bool) {
  // The items are part of the group: they share its font colour.
  const TColor c = fontColor();
  for (QRadioButton* b : buttons_) {
    QPalette pal = b->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, toQColor(c));
    pal.setColor(QPalette::Inactive, QPalette::WindowText, toQColor(c));
    pal.setColor(QPalette::Active, QPalette::ButtonText, toQColor(c));
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, toQColor(c));
    b->setPalette(pal);
  }
  update();
}

void RadioGroup::rebuild() {
  qDeleteAll(buttons_);
  buttons_.clear();
  const int old = index_;
  index_ = -1;
  for (int i = 0; i < items_.size(); ++i) {
    auto* b = new QRadioButton(items_[i], this);
    connect(b, &QRadioButton::toggled, this, [this, i](bool on) { buttonToggled(i, on); });
    buttons_ << b;
    b->show();
  }
  showFontColor(false);  // the new items take the group's colour
  relayout();
  // The selection survives new items where it still exists.
  if (old >= 0 && old < buttons_.size()) {
    index_ = old;
    QSignalBlocker block(buttons_[old]);
    buttons_[old]->setChecked(true);
  }
}

// Items run down the columns, as many to a column as the count needs.
void RadioGroup::relayout() {
  const int n = int(buttons_.size());
  if (n == 0) return;
  const int perColumn = (n + columns_ - 1) / columns_;
  const int textHeight = fontMetrics().height();
  const int buttonWidth = qMax(1, (width() - 10) / columns_);
  const int avail = qMax(perColumn, height() - textHeight - 5);
  const int buttonHeight = avail / perColumn;
  const int topMargin = textHeight + 1 + (avail % perColumn) / 2;
  for (int i = 0; i < n; ++i)
    buttons_[i]->setGeometry((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin, buttonWidth,
                             buttonHeight);
}

void RadioGroup::resizeEvent(QResizeEvent* e) {
  QGroupBox::resizeEvent(e);
  relayout();
}

void RadioGroup::changeEvent(QEvent* e) {
  QGroupBox::changeEvent(e);
  if (e->type() == QEvent::FontChange) relayout();
}

void RadioGroup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  // A disabled group shows its caption greyed, whatever its font colour.
  controls_paint::groupFrame(p, rect(), title(), isEnabled() ? toQColor(fontColor()) : toQColor(clGrayText));
}
