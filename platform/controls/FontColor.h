#pragma once
#include "controls/Colors.h"

class QEvent;
class QWidget;

// Font colour: a control with parentFont true takes the font colour of the control it sits
// in; setting a control's fontColor from outside gives it a font of its own (parentFont
// false), as the layout's own fonts do; setParentFont(true) takes the container's colour at
// once. A container hands its colour down to the controls inside it that take theirs from
// it, down through nested containers.
//
// A control with a font colour derives from this beside its widget class, declares the
// fontColor and parentFont properties over these members and shows the colour in
// showFontColor(). Containers find such controls among their children by type.
class FontColorOwner {
 public:
  FontColorOwner(const FontColorOwner&) = delete;
  FontColorOwner& operator=(const FontColorOwner&) = delete;

  TColor fontColor() const { return fontColor_; }
  bool parentFont() const { return parentFont_; }
  void setFontColor(TColor c);
  void setParentFont(bool p);

 protected:
  // self is the control this belongs to; it starts with the colour of the control it is
  // made in, not yet shown.
  explicit FontColorOwner(QWidget* self);
  virtual ~FontColorOwner() = default;

  // Shows fontColor(); changed is false when it is the colour held before.
  virtual void showFontColor(bool changed) = 0;
  // For containers: hands the colour to the direct children that take theirs from here.
  void passFontColorDown() const;
  // For containers' event(): a control placed inside after the colour was set takes it
  // when it is first polished.
  void giveFontColorToPolishedChild(const QEvent* e) const;

 private:
  void takeFromParent(TColor c);
  void apply(TColor c);

  QWidget* const self_;
  TColor fontColor_ = clWindowText;
  bool parentFont_ = true;
};
