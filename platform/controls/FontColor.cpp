#include "controls/FontColor.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

namespace {
// A window of its own is not inside its parent: it keeps its colour.
FontColorOwner* ownerInside(QObject* o) {
  auto* w = qobject_cast<QWidget*>(o);
  return w && !w->isWindow() ? dynamic_cast<FontColorOwner*>(w) : nullptr;
}
}  // namespace

FontColorOwner::FontColorOwner(QWidget* self) : self_(self) {
  if (const auto* parent = dynamic_cast<const FontColorOwner*>(self->parentWidget())) fontColor_ = parent->fontColor_;
}

void FontColorOwner::setFontColor(TColor c) {
  parentFont_ = false;
  apply(c);
}

void FontColorOwner::setParentFont(bool p) {
  parentFont_ = p;
  if (!p) return;
  if (const auto* parent = dynamic_cast<const FontColorOwner*>(self_->parentWidget())) apply(parent->fontColor_);
}

void FontColorOwner::takeFromParent(TColor c) {
  if (parentFont_) apply(c);
}

void FontColorOwner::apply(TColor c) {
  const bool changed = c != fontColor_;
  fontColor_ = c;
  showFontColor(changed);
}

void FontColorOwner::passFontColorDown() const {
  // Always all of them: a child may have been moved here since the colour was last set.
  for (QObject* o : self_->children())
    if (FontColorOwner* child = ownerInside(o)) child->takeFromParent(fontColor_);
}

void FontColorOwner::giveFontColorToPolishedChild(const QEvent* e) const {
  if (e->type() != QEvent::ChildPolished) return;
  FontColorOwner* child = ownerInside(static_cast<const QChildEvent*>(e)->child());
  if (child && child->fontColor_ != fontColor_) child->takeFromParent(fontColor_);
}
