#pragma once
// Files as the tests make and inspect them: a folder of the test's own as the current directory
// (where the panel keeps "set.dat"), whole contents, listings, the special files a user can leave
// in a file's place, and a small file system of a test's own.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

namespace velmora_test {

// A new empty folder, the current directory for the object's life. At the end the previous
// directory is current again, and the folder goes even where a test took away its permissions.
class TempCurrentDir {
 public:
  TempCurrentDir();
  ~TempCurrentDir();
  TempCurrentDir(const TempCurrentDir&) = delete;
  TempCurrentDir& operator=(const TempCurrentDir&) = delete;

  // The folder exists and is the current directory.
  bool ok() const { return entered_; }
  std::string path() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
  QString previous_;
  bool entered_ = false;
};

// The whole content of a file; empty when there is none to read.
std::string ReadFile(const std::string& name);
// Makes bytes the whole content of the file; a failure of the test when it cannot.
void WriteFile(const std::string& name, const std::string& bytes);
// Whether anything (a dangling link too) holds the name.
bool Exists(const std::string& name);

// Every entry of a folder with its kind and, for a link, where it points: "name:kind[>target] ",
// sorted, hidden ones too. Shows a file put in a special file's place, a link replaced, a
// temporary left over.
std::string Listing(const std::string& dir = ".");
// Removes everything in the current folder, whatever its permissions, for the next case of a table.
void EmptyCurrentDir();

// A UNIX socket bound at name, with nobody listening.
bool MakeSocket(const char* name);
// A link at name to a character device like the system's /dev/<device> (memory device minor):
// root links to a node of its own, so that no fault of a save can replace the system's.
bool LinkToCharDevice(const char* name, const char* device, unsigned minor);

// Runs fn in a child process that has a tmpfs of its own (mount options as given, e.g. a size)
// over dir, seen by no other process, and dir as its current directory; gives fn's exit code as
// RunInChild does. None when no such file system can be made here, with why in whyNot: the step
// that failed and the system's message, after "needs root" when we are not root.
std::optional<int> RunOnOwnFileSystem(const std::string& dir, const std::string& options,
                                      const std::function<int()>& fn, std::string& whyNot);

}  // namespace velmora_test
