#pragma once
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPaintEvent;

// Status bar of fixed-width panels (the last one ends at its own width, not stretched).
// panelWidths is a comma-separated list of pixel widths, one per panel ("120,160,288"), so
// the layout file can set it. Texts are plain text, left-aligned.
class StatusBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString panelWidths READ panelWidths WRITE setPanelWidths)
 public:
  explicit StatusBar(QWidget* parent = nullptr);
  QString panelWidths() const;
  void setPanelWidths(const QString& widths);
  QList<int> panelWidthList() const { return widths_; }
  void setPanelWidthList(const QList<int>& w);
  int panelCount() const { return int(widths_.size()); }
  QRect panelRect(int i) const;
  QString panelText(int i) const;
  void setPanelText(int i, const QString& text);
 protected:
  void paintEvent(QPaintEvent*) override;
 private:
  QList<int> widths_;
  QStringList texts_;
};
