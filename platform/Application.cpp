#include "Application.h"

#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Velmora"));
  LoadApplicationFonts();
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(e);
  }
  return false;
}

void Application::ShowException(const std::exception& e) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QString::fromUtf8(e.what()),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

void LoadApplicationFonts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  // fontconfig does not search wine's folder; add its Tahoma by hand.
  for (const char* f : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    QFontDatabase::addApplicationFont(QString::fromLatin1(f));
  // The layout's faces that Linux lacks. Tahoma keeps the text widths the layout was drawn for
  // and covers Cyrillic; fontconfig's own choice, DejaVu Sans, runs some 15% wider and would
  // clip labels. Arial Black becomes Tahoma in the bold its controls ask for.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma"));
  QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("Tahoma"));
}
