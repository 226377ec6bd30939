#include "controls/SpinEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <cmath>

#include "controls/Paint.h"

namespace {
constexpr int kEdge = 2;          // the sunken edge around the field
constexpr int kButtonWidth = 15;  // the pair of arrow buttons at the right

QLocale numberLocale() {
  QLocale l;  // the default locale, which follows the system's unless a test sets another
  l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return l;
}
}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QWidget(parent), FontColorOwner(this) {
  edit_ = new QLineEdit(this);
  edit_->setFrame(false);
  edit_->installEventFilter(this);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  for (QToolButton* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setIconSize(QSize(7, 4));
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { step(increment_); });
  connect(down_, &QToolButton::clicked, this, [this] { step(-increment_); });
  connect(edit_, &QLineEdit::textEdited, this, [this] { textChanged(); });
  setFocusProxy(edit_);
  setFocusPolicy(Qt::StrongFocus);
  edit_->setText(format(value_));
  updateLook();
}

double SpinEdit::clamp(double v) const {
  if (v < min_) return min_;
  if (v > max_) return max_;
  return v;
}

QString SpinEdit::format(double v) const {
  if (decimals_ <= 0) return numberLocale().toString(qint64(std::llround(v)));
  return numberLocale().toString(v, 'f', decimals_);
}

double SpinEdit::parse(const QString& t) const {
  bool ok = false;
  double v;
  if (decimals_ <= 0)
    v = double(numberLocale().toLongLong(t, &ok));
  else
    v = numberLocale().toDouble(t, &ok);
  return ok && std::isfinite(v) ? v : min_;
}

QString SpinEdit::text() const { return edit_->text(); }

void SpinEdit::setValue(double v) {
  if (std::isnan(v)) v = min_;
  setText(format(clamp(v)));
}

void SpinEdit::setText(const QString& t) {
  if (t == edit_->text()) return;
  edit_->setText(t);
  textChanged();
}

// The text changed, by program or typing: crop the value, then raise change() unless the
// value is the one the previous event ended with. That value is taken only after the handler
// has returned, so a handler that sets its own editor raises a nested event only when the new
// value differs from the one before the change being handled.
void SpinEdit::textChanged() {
  double v = parse(edit_->text());
  const double c = clamp(v);
  if (c != v) {
    edit_->setText(format(c));
    v = parse(edit_->text());
  }
  value_ = v;
  if (value_ == lastEvent_) return;
  emit change();
  lastEvent_ = value_;
}

void SpinEdit::step(double by) {
  if (!isEnabled()) return;
  setValue(clamp(value_ + by));
}

void SpinEdit::setMinValue(double v) {
  min_ = v;
  if (max_ < min_) max_ = min_;
  if (value_ < min_) setValue(min_);
}

void SpinEdit::setMaxValue(double v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  if (value_ > max_) setValue(max_);
}

void SpinEdit::setIncrement(double v) { increment_ = v; }

void SpinEdit::setDecimals(int d) {
  d = qBound(0, d, 15);
  if (d == decimals_) return;
  decimals_ = d;
  setText(format(value_));
}

void SpinEdit::setCentered(bool c) {
  centered_ = c;
  edit_->setAlignment(c ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
}

void SpinEdit::setColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  updateLook();
}

void SpinEdit::showFontColor(bool changed) {
  if (changed) updateLook();
}

void SpinEdit::updateLook() {
  QPalette pal = edit_->palette();
  const QColor field = toQColor(color_), text = toQColor(fontColor());
  pal.setColor(QPalette::Base, field);
  pal.setColor(QPalette::Window, field);
  pal.setColor(QPalette::Active, QPalette::Text, text);
  pal.setColor(QPalette::Inactive, QPalette::Text, text);
  // Disabled, the field keeps its colour and the text greys, as the platform's editors do.
  pal.setColor(QPalette::Disabled, QPalette::Text, toQColor(clGrayText));
  edit_->setPalette(pal);
  update();
}

QSize SpinEdit::sizeHint() const { return {57, 21}; }

bool SpinEdit::eventFilter(QObject* o, QEvent* e) {
  if (o == edit_ && e->type() == QEvent::FocusOut) {
    // Leaving the editor: a half-typed or emptied text shows the value it stands for. A context
    // menu or another application taking the focus is no leaving; the user comes back to type on.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
    if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) setText(format(value_));
  }
  if (o == edit_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      step(key == Qt::Key_Up ? increment_ : -increment_);
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void SpinEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)
    step(e->key() == Qt::Key_Up ? increment_ : -increment_);
  else
    QWidget::keyPressEvent(e);
}

void SpinEdit::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

void SpinEdit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  controls_paint::sunkenEdge(p, r);
  p.fillRect(r, toQColor(color_));
}

void SpinEdit::resizeEvent(QResizeEvent*) {
  const QRect inner = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
  const int bw = qMin(kButtonWidth, qMax(0, inner.width() / 2));
  const int half = inner.height() / 2;
  edit_->setGeometry(inner.left() + 1, inner.top(), qMax(0, inner.width() - bw - 1), inner.height());
  up_->setGeometry(inner.right() - bw + 1, inner.top(), bw, half);
  down_->setGeometry(inner.right() - bw + 1, inner.top() + half, bw, inner.height() - half);
}
