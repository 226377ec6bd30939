#include "controls/Label.h"

#include <QPalette>

Label::Label(QWidget* parent) : QLabel(parent), FontColorOwner(this) { showFontColor(true); }

void Label::showFontColor(bool) {
  QPalette pal = palette();
  const QColor q = toQColor(fontColor());
  // A disabled label keeps the palette's greyed text, as the platform's labels do.
  pal.setColor(QPalette::Active, QPalette::WindowText, q);
  pal.setColor(QPalette::Inactive, QPalette::WindowText, q);
  if (pal != palette()) setPalette(pal);
}
