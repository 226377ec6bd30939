#pragma once
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include "controls/Colors.h"

class QEvent;
class QPaintEvent;

// Font colour: a control with parentFont true takes the font colour of the control it sits
// in; setting a control's fontColor from outside gives it a font of its own (parentFont
// false), as the layout's own fonts do. inheritFontColor() is how a container passes its
// colour down; setParentFont(true) takes the container's colour at once.

// Hands a font colour down to the direct children of parent that take their font from it
// (those with an inheritFontColor() method and parentFont true); containers pass it on.
void passFontColorDown(QWidget* parent, TColor c);
// The font colour of w's parent, when the parent has one.
bool parentFontColor(const QWidget* w, TColor* c);

// Group box whose caption font colour reaches the controls inside it that have no font of
// their own, down through nested group boxes. color is the background (clBtnFace: the
// parent's).
class GroupBox : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
  Q_PROPERTY(uint color READ color WRITE setColor)
 public:
  explicit GroupBox(QWidget* parent = nullptr);
  TColor fontColor() const { return fontColor_; }
  bool parentFont() const { return parentFont_; }
  TColor color() const { return color_; }
  void setFontColor(TColor c);
  void setParentFont(bool p);
  void setColor(TColor c);
  Q_INVOKABLE void inheritFontColor(uint c);
 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
 private:
  void apply(TColor c);
  TColor fontColor_ = clWindowText, color_ = clBtnFace;
  bool parentFont_ = true;
};

// Label with a platform font colour that may come from its group box.
class Label : public QLabel {
  Q_OBJECT
  Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont)
 public:
  explicit Label(QWidget* parent = nullptr);
  TColor fontColor() const { return fontColor_; }
  bool parentFont() const { return parentFont_; }
  void setFontColor(TColor c);
  void setParentFont(bool p);
  Q_INVOKABLE void inheritFontColor(uint c);
 private:
  void apply(TColor c);
  TColor fontColor_ = clWindowText;
  bool parentFont_ = true;
};

// Panel with outer and inner bevels (0 none, 1 lowered, 2 raised, 3 spaced), a fill colour
// and an optional centred caption. Setting a property to the value it has causes no repaint.
class Panel : public QFrame {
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
  TColor fontColor() const { return fontColor_; }
  bool parentFont() const { return parentFont_; }
  void setBevelOuter(int b);
  void setBevelInner(int b);
  void setColor(TColor c);
  void setCaption(const QString& s);
  void setFontColor(TColor c);
  void setParentFont(bool p);
  Q_INVOKABLE void inheritFontColor(uint c);
 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
 private:
  void apply(TColor c);
  int outer_ = Raised, inner_ = None;
  TColor color_ = clBtnFace, fontColor_ = clWindowText;
  QString caption_;
  bool parentFont_ = true;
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
