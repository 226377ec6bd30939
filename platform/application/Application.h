#pragma once
#include <QApplication>
#include <QStringList>
#include <exception>

// The application object. An error that a handler lets through is shown in a message box
// (title: the application's name, error icon, OK) and the program goes on.
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  // The default error message for an error that reached the application.
  static void ShowException(const std::exception& e);
};

// Loads the stand-in fonts (Debian's scalable Tahoma from fonts-wine) so the layout's faces
// resolve to something that covers Cyrillic. Safe to call more than once.
void LoadApplicationFonts();
// Makes `family` known to the font database: when it is not already, adds the TrueType files of
// `folders` that hold it, whatever their file names. False when none does.
bool LoadFontFamily(const QString& family, const QStringList& folders);
