#pragma once
// Which change handlers ran, and inside which others: the order the group code relies on.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>

#include "main.h"

// Records handler runs as a call tree, "spMaxChange(spMinChange()) spMinChange()": the layout's
// binding of a control's event is replaced by the same handler wrapped in an entry and an exit
// mark. Rebinding fails the test when the layout has no binding to replace.
class HandlerTrace {
 public:
  template <class Control>
  void watch(Control* control, void (Control::*signal)(), TfrmMain* form, void (TfrmMain::*handler)(),
             const QString& name) {
    ASSERT_TRUE(QObject::disconnect(control, signal, form, nullptr)) << name.toStdString() << " is not bound";
    QObject::connect(control, signal, form, [this, name] {
      if (text_.endsWith(u')')) text_ += u' ';
      text_ += name + u'(';
    });
    QObject::connect(control, signal, form, handler);
    QObject::connect(control, signal, form, [this] { text_ += u')'; });
  }
  QString take() {
    QString t = text_;
    text_.clear();
    return t;
  }

 private:
  QString text_;
};
