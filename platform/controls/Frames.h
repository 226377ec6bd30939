#pragma once
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include "controls/Colors.h"
#include "controls/FontColor.h"

class QEvent;
class QPaintEvent;

// Group box whose caption font colour reaches the controls inside it that have no font of
// their own, down through nested group boxes. color is the background (clBtnFace: the
// parent's).
class GroupBox : public QGroupBox, public FontColorOwner {
  Q_OBJECT
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
  Q_PROPERTY(uint color READ color WRITE setColor)
 public:
  explicit GroupBox(QWidget* parent = nullptr);
  TColor color() const { return color_; }
  void setColor(TColor c);
 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
 private:
  void showFontColor(bool changed) override;
  TColor color_ = clBtnFace;
};

// Label with a platform font colour that may come from its group box.
class Label : public QLabel, public FontColorOwner {
  Q_OBJECT
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
 public:
  explicit Label(QWidget* parent = nullptr);
 private:
  void showFontColor(bool changed) override;
};

// Panel with outer and inner bevels (0 none, 1 lowered, 2 raised, 3 spaced), a fill colour
// and an optional centred caption. Setting a property to the value it has causes no repaint.
class Panel : public QFrame, public FontColorOwner {
  Q_OBJECT
  Q_PROPERTY(int bevelOuter READ bevelOuter WRITE setBevelOuter)
  Q_PROPERTY(int bevelInner READ bevelInner WRITE setBevelInner)
  Q_PROPERTY(uint color READ color WRITE setColor)
  Q_PROPERTY(QString caption READ caption WRITE setCaption)
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
 public:
  enum Bevel { None = 0, Lowered = 1, Raised = 2, Space = 3 };
  explicit Panel(QWidget* parent = nullptr);
  int bevelOuter() const { return outer_; }
  int bevelInner() const { return inner_; }
  TColor color() const { return color_; }
  QString caption() const { return caption_; }
  void setBevelOuter(int b);
  void setBevelInner(int b);
  void setColor(TColor c);
  void setCaption(const QString& s);
 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
 private:
  void showFontColor(bool changed) override;
  int outer_ = Raised, inner_ = None;
  TColor color_ = clBtnFace;
  QString caption_;
};

// Rectangle shape with a black outline and black fill at the scale's widths (solid lines).
class Shape : public QWidget {
  Q_OBJECT
 public:
  explicit Shape(QWidget* parent = nullptr);
 protected:
  void paintEvent(QPaintEvent*) override;
};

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
