#pragma once
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include "Colors.h"

// Font colour: a control with parentFont true takes the font colour of its group box; setting
// a control's fontColor from outside gives it a font of its own (parentFont false), as the
// layout's own fonts do. inheritFontColor() is how a group box passes its colour down.

// Group box whose caption font colour reaches the controls inside it that have no font of
// their own, down through nested group boxes.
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
  void setParentFont(bool p) { parentFont_ = p; }
  void setColor(TColor c);
  Q_INVOKABLE void inheritFontColor(uint c);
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
  void setParentFont(bool p) { parentFont_ = p; }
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
  void setParentFont(bool p) { parentFont_ = p; }
  Q_INVOKABLE void inheritFontColor(uint c);
 protected:
  void paintEvent(QPaintEvent*) override;
 private:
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
class StatusBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QList<int> panelWidths READ panelWidths WRITE setPanelWidths)
 public:
  explicit StatusBar(QWidget* parent = nullptr);
  QList<int> panelWidths() const { return widths_; }
  void setPanelWidths(const QList<int>& w);
  int panelCount() const { return int(widths_.size()); }
  QString panelText(int i) const;
  void setPanelText(int i, const QString& text);
 protected:
  void paintEvent(QPaintEvent*) override;
 private:
  QList<int> widths_;
  QStringList texts_;
};
