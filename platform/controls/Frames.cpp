/*
 * Paints the layout's frame controls: a group box and a panel that pass their font colour to their
 * children, a label that shows its colour through its palette, a black shape, and a status bar of
 * fixed-width text panels. GroupBox and Panel repaint only when the colour changed, but always
 * pass it down, and in event() hand it to each child as it is polished. StatusBar keeps one text
 * per width and resizes the text list whenever the widths change.
 */
#include "controls/Frames.h"

#include <QEvent>
#include <QPainter>

#include "controls/Paint.h"

// ---------------------------------------------------------------- GroupBox

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent), FontColorOwner(this) {}

void GroupBox::showFontColor(bool changed) {
  // The repaint depends on changed, but passing down runs either way.
  if (changed) update();
  passFontColorDown();
}

void GroupBox::setColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  // The button face is the parent's colour: nothing of our own to fill.
  setAutoFillBackground(c != clBtnFace);
  // With autofill on, Qt fills the background from the palette's Window colour, so the colour is
  // kept there.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, toQColor(c));
  setPalette(pal);
}

void GroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  // A disabled group shows its caption greyed, whatever its font colour.
  controls_paint::groupFrame(p, rect(), title(), isEnabled() ? toQColor(fontColor()) : toQColor(clGrayText));
}

bool GroupBox::event(QEvent* e) {
  // This only looks at ChildPolished events; every event still goes on to the base class.
  giveFontColorToPolishedChild(e);
  return QGroupBox::event(e);
}

// ---------------------------------------------------------------- Label

Label::Label(QWidget* parent) : QLabel(parent), FontColorOwner(this) { showFontColor(true); }

// The changed flag is ignored here. Comparing palettes skips setPalette when nothing differs, and
// the constructor calls this to show the starting colour.
void Label::showFontColor(bool) {
  QPalette pal = palette();
  const QColor q = toQColor(fontColor());
  // A disabled label keeps the palette's greyed text, as the platform's labels do.
  pal.setColor(QPalette::Active, QPalette::WindowText, q);
  pal.setColor(QPalette::Inactive, QPalette::WindowText, q);
  if (pal != palette()) setPalette(pal);
}

// ---------------------------------------------------------------- Panel

Panel::Panel(QWidget* parent) : QFrame(parent), FontColorOwner(this) {}

void Panel::setBevelOuter(int b) {
  if (b == outer_) return;
  outer_ = b;
  update();
}

void Panel::setBevelInner(int b) {
  if (b == inner_) return;
  inner_ = b;
  update();
}

void Panel::setColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  update();
}

void Panel::setCaption(const QString& s) {
  if (s == caption_) return;
  caption_ = s;
  update();
}

void Panel::showFontColor(bool changed) {
  // Without a caption the colour is never painted, so only the children need it.
  if (changed && !caption_.isEmpty()) update();
  passFontColorDown();
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor face = toQColor(color_);
  QRect r = rect();
  controls_paint::bevel(p, r, outer_, face);
  controls_paint::bevel(p, r, inner_, face);
  p.fillRect(r, face);
  if (!caption_.isEmpty()) {
    p.setPen(toQColor(fontColor()));
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption_);
  }
}

bool Panel::event(QEvent* e) {
  giveFontColorToPolishedChild(e);
  return QFrame::event(e);
}

// ---------------------------------------------------------------- Shape

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The whole widget is filled black; there is no separate outline.
  p.fillRect(rect(), Qt::black);
}

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {}

// Joins the widths back into the same form, e.g. "120,160,288".
QString StatusBar::panelWidths() const {
  QStringList parts;
  for (int w : widths_) parts << QString::number(w);
  return parts.join(QLatin1Char(','));
}

void StatusBar::setPanelWidths(const QString& widths) {
  QList<int> list;
  // " 120, x,-5,,288" gives [120,0,0,288]: the empty part is dropped, and non-numbers and negative
  // widths become 0. A zero-width panel gets an empty rect and is skipped when painting.
  for (const QString& part : widths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int w = part.trimmed().toInt(&ok);
    list << (ok && w > 0 ? w : 0);
  }
  setPanelWidthList(list);
}

void StatusBar::setPanelWidthList(const QList<int>& w) {
  widths_ = w;
  while (texts_.size() < widths_.size()) texts_ << QString();
  while (texts_.size() > widths_.size()) texts_.removeLast();
  update();
}

QRect StatusBar::panelRect(int i) const {
  if (i < 0 || i >= widths_.size()) return {};
  int x = 0;
  // A panel starts at the sum of the earlier widths. With widths 120,160, panel 1 starts at x 120
  // and is 158 wide.
  for (int k = 0; k < i; ++k) x += widths_[k];
  // Panels stand 2 pixels apart and 2 below the bar's top edge.
  return QRect(x, 2, qMax(0, widths_[i] - 2), qMax(0, height() - 2));
}

QString StatusBar::panelText(int i) const {
  return i >= 0 && i < texts_.size() ? texts_[i] : QString();
}

void StatusBar::setPanelText(int i, const QString& text) {
  // An unknown index or an unchanged text does nothing, and the repaint covers only that panel.
  if (i < 0 || i >= texts_.size() || texts_[i] == text) return;
  texts_[i] = text;
  update(panelRect(i));
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), toQColor(clBtnFace));
  p.setFont(font());
  for (int i = 0; i < widths_.size(); ++i) {
    QRect r = panelRect(i);
    if (r.isEmpty()) continue;
    controls_paint::frame3D(p, r, toQColor(clBtnShadow), toQColor(clBtnHighlight));
    p.setPen(palette().color(QPalette::WindowText));
    // The clip keeps long text inside its panel. It is switched off again so that the next panel's
    // frame is drawn whole.
    p.setClipRect(r);
    p.drawText(r.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts_[i]);
    p.setClipping(false);
  }
}
