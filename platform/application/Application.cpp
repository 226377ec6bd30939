#include "application/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>
#include <cstdio>

#include "application/MessageBox.h"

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
  ShowMessageBox(QApplication::activeWindow(), QString::fromUtf8(e.what()), MessageIcon::Error,
                 QApplication::applicationName());
}

bool LoadFontFamily(const QString& family, const QStringList& folders) {
  if (QFontDatabase::families().contains(family)) return true;
  bool found = false;
  for (const QString& folder : folders) {
    for (const QFileInfo& file :
         QDir(folder).entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.TTF")}, QDir::Files)) {
      const int id = QFontDatabase::addApplicationFont(file.filePath());
      if (id < 0) continue;
      if (QFontDatabase::applicationFontFamilies(id).contains(family))
        found = true;
      else
        QFontDatabase::removeApplicationFont(id);
    }
  }
  return found;
}

void LoadApplicationFonts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  // Debian's fonts-wine puts a scalable Tahoma in wine's own font folder, which fontconfig does
  // not search; a Tahoma installed for fontconfig is taken as it is.
  const QStringList wineFonts = QStandardPaths::locateAll(
      QStandardPaths::GenericDataLocation, QStringLiteral("wine/fonts"), QStandardPaths::LocateDirectory);
  if (!LoadFontFamily(QStringLiteral("Tahoma"), wineFonts))
    std::fputs("velmora: no Tahoma font (Debian package fonts-wine): some labels will be cut\n", stderr);
  // The layout's faces that Linux lacks. Tahoma keeps the text widths the layout was drawn for
  // and covers Cyrillic; fontconfig's own choice, DejaVu Sans, runs some 15% wider and would
  // clip labels. Arial Black becomes Tahoma in the bold its controls ask for.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma"));
  QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("Tahoma"));
}
