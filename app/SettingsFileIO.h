#pragma once
// "set.dat": the thirty values of Settings, one per line, each ending CR LF, in the current
// directory. The work of ReadPar, SavePar and NewFile, without a window.
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "CommonTypes.h"

inline constexpr const char* SettingsFileName = "set.dat";

// The file of defaults (NewFile), line by line: thirty whole numbers, the logarithm base on line
// 16 too. Written as they stand, not through TSettings.
inline constexpr std::array<std::int32_t, 30> DefaultSettingsValues = {
    0,    0,     0,    0,    0,   0,    0, 0,   39,  5, 1, 50, 80, 5, 255,  // ColorR .. Zat
    2,    0,     0,    0,    0,   0,                                        // Os .. UrovenB
    3000, 10000, 1500, 3000, 540, 1500, 1, 540, 1000};                      // FreqMinR .. ZatF

// The error code of EInOutError for a name that is neither a regular file nor a directory (a FIFO,
// a device, a socket), whose message is "<name> is not a regular file".
inline constexpr int NotRegularFileError = ENXIO;

// The error code of EInOutError when /proc is not mounted, whose message is "<name> cannot be
// opened: /proc is not mounted". A file is opened again through the descriptor it was looked at
// by, which takes /proc; not ENOENT, which a reader takes for no file.
inline constexpr int NoProcError = ENOSYS;

// The text-file object the three methods share. Every step is tested at once: a failed open,
// read, write or close raises EInOutError with the system's message for its error code, or for
// a file that is not regular, the message of NotRegularFileError.
class TSettingsTextFile {
 public:
  ~TSettingsTextFile();
  // Binds the object to a name anew. A file it still held open is released, not closed:
  // nothing is tested.
  void Assign(const std::string& name);
  // Opens the bound file for reading. Only a regular file, named directly or through links, is
  // opened, and the open never waits: a directory raises EISDIR, anything else NotRegularFileError
  // without being opened.
  void Reset();
  // The next line without its end (CR LF or LF; a lone CR is dropped); empty at the end of the file.
  std::string ReadLn();
  // Closes the file; a file that is not open fails the test (EBADF).
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Replaces the bound file with text as one step: written beside it, synced, renamed over it;
  // a failure leaves the previous file as it was. A folder that refuses the new file (read-only
  // to us, or sticky) leaves an existing file to be truncated and written in place instead, the
  // only case where a failure can cut it. A name that links elsewhere stays a link: the file at
  // the end of the links (at most 40, as an open follows) is replaced, or created if it does not
  // exist yet. Refused: a file without write permission (EACCES, even for a user whom the system
  // would let write it), a directory (EISDIR) and any other file that is not regular
  // (NotRegularFileError).
  void Rewrite(const std::string& text);

 private:
  void Release();

  std::string name_;
  int fd_ = -1;
  char buf_[4096];
  std::size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
};

// The one shared object.
extern TSettingsTextFile SetFile;

// Tests: runs between the look at a name and its open, where another process could swap the
// name; given the name as it is opened. Empty in the panel.
extern std::function<void(const std::string& name)> BetweenLookAndOpen;

// What a caller of ReadSettingsFile (ReadPar) does after it failed: close the file it left open.
// Raises EInOutError (EBADF) when the file is not open, e.g. after a failed open.
void CloseSettingsFile();
bool SettingsFileIsOpen();

// ReadPar: when "set.dat" exists as a file, reads its first thirty lines into s, storing each
// value as soon as its line is read. A bad value raises EConvertError and leaves the file open;
// the fields of the lines before it hold the file's values, the others keep theirs.
void ReadSettingsFile(TSettings& s);
// SavePar: replaces "set.dat" with the thirty lines of s.
void WriteSettingsFile(const TSettings& s);
// NewFile: replaces "set.dat" with the file of defaults.
void WriteDefaultSettingsFile();
// Keeps a copy of "set.dat" under the first free name of "set.dat.bad", "set.dat.bad.1", …, and
// returns that name; an existing copy is never replaced, and an identical one already kept is
// returned instead of a new copy. Raises EInOutError when no copy can be kept; nothing half-made
// is left then.
std::string KeepBadSettingsFile();
// The thirty lines WriteSettingsFile writes for s, with the locale's separator.
std::string SettingsFileText(const TSettings& s);
