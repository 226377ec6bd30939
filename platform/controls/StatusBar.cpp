/*
 * Keeps one pixel width and one text per panel and paints the panels as framed boxes side by side
 * on a button-face background. The width string from the layout is parsed into the width list,
 * which resizes the text list to match. Panel rectangles are summed from the widths, and a text
 * change repaints only its own panel.
 */
#include "controls/StatusBar.h"

#include <QPainter>

#include "controls/Colors.h"
#include "controls/Paint.h"

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {}

QString StatusBar::panelWidths() const {
  QStringList parts;
  for (int w : widths_) parts << QString::number(w);
  return parts.join(QLatin1Char(','));
}

void StatusBar::setPanelWidths(const QString& widths) {
  QList<int> list;
  for (const QString& part : widths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int w = part.trimmed().toInt(&ok);
    // A part that is not a positive number becomes a 0-wide panel instead of being dropped, so
    // later panels keep their index: "120,x,60" gives 120,0,60.
    list << (ok && w > 0 ? w : 0);
  }
  setPanelWidthList(list);
}

void StatusBar::setPanelWidthList(const QList<int>& w) {
  // Texts are padded with empty strings or trimmed from the end, so there is one per panel and the
  // surviving texts are kept.
  widths_ = w;
  while (texts_.size() < widths_.size()) texts_ << QString();
  while (texts_.size() > widths_.size()) texts_.removeLast();
  update();
}

QRect StatusBar::panelRect(int i) const {
  if (i < 0 || i >= widths_.size()) return {};
  int x = 0;
  // x is the sum of the earlier widths: with widths 120,160,288, panel 2 starts at 280.
  for (int k = 0; k < i; ++k) x += widths_[k];
  // Panels stand 2 pixels apart and 2 below the bar's top edge.
  return QRect(x, 2, qMax(0, widths_[i] - 2), qMax(0, height() - 2));
}

QString StatusBar::panelText(int i) const { return i >= 0 && i < texts_.size() ? texts_[i] : QString(); }

void StatusBar::setPanelText(int i, const QString& text) {
  // An unchanged text returns early, so nothing is repainted.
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
    // Panels 2 pixels wide or less have an empty rectangle and are skipped.
    if (r.isEmpty()) continue;
    controls_paint::frame3D(p, r, toQColor(clBtnShadow), toQColor(clBtnHighlight));
    p.setPen(palette().color(QPalette::WindowText));
    // The clip keeps long text inside its own frame. It is switched off afterwards so the next
    // frame is not clipped.
    p.setClipRect(r);
    p.drawText(r.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts_[i]);
    p.setClipping(false);
  }
}
