#include "SettingsFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include "Exceptions.h"
#include "TextConv.h"

TSettingsTextFile SetFile;
std::function<void(const std::string& name)> BetweenLookAndOpen;

namespace {

[[noreturn]] void ThrowIO(int code) { throw EInOutError(code, std::strerror(code)); }

[[noreturn]] void ThrowNotRegular(const std::string& name) {
  throw EInOutError(NotRegularFileError, name + " is not a regular file");
}

// Closes fd, keeping the errno of the failure that came first.
[[noreturn]] void CloseAndThrow(int fd, int code) {
  ::close(fd);
  ThrowIO(code);
}

// Opens name for access only if it is a regular file; else -1, and in error why not: the system's
// code, EISDIR, NotRegularFileError, or NoProcError. Nothing else is opened, not even to find out
// what it is: opening a device acts on it even when nothing is read (a serial port raises its
// lines, a tape rewinds at the close), and opening a FIFO waits. So the name is first opened as a
// path only, which acts on no file, and the file looked at through that descriptor; a regular
// one is then opened through the same descriptor, never by the name again, which another file
// may have taken in between.
int OpenIfRegular(const std::string& name, int access, int& error) {
  const int path = ::open(name.c_str(), O_PATH | O_CLOEXEC);
  if (path < 0) {
    error = errno;
    return -1;
  }
  struct stat st;
  int fd = -1;
  if (::fstat(path, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = NotRegularFileError;
  } else {
    if (BetweenLookAndOpen) BetweenLookAndOpen(name);
    fd = ::open(("/proc/self/fd/" + std::to_string(path)).c_str(), access | O_NOCTTY | O_CLOEXEC);
    // The descriptor holds the file, so "no such file" can only be a missing /proc: passed on as
    // such, it would read as no set.dat at all and the settings would be skipped without a word.
    if (fd < 0) error = errno == ENOENT ? NoProcError : errno;
  }
  ::close(path);
  return fd;
}

// OpenIfRegular, raising EInOutError for a file it does not open.
int OpenRegular(const std::string& name, int access, const std::string& shownName) {
  int error = 0;
  const int fd = OpenIfRegular(name, access, error);
  if (fd >= 0) return fd;
  if (error == NotRegularFileError) ThrowNotRegular(shownName);
  if (error == NoProcError) throw EInOutError(error, shownName + " cannot be opened: /proc is not mounted");
  ThrowIO(error);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel follows at most this many symbolic links in one resolution of a name: the 40th is
// followed, the 41st fails it with ELOOP.
constexpr int MaxLinks = 40;

// The name a save replaces: name itself, or the end of its chain of symbolic links, so a linked
// "set.dat" stays a link. The end need not exist yet (realpath fails there); a relative link is
// read from the folder that holds it.
std::string ReplaceTarget(const std::string& name) {
  std::string path = name;
  for (int links = 0;; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (links == MaxLinks) ThrowIO(ELOOP);
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    if (n < 0) ThrowIO(errno);
    if (std::size_t(n) == sizeof link) ThrowIO(ENAMETOOLONG);
    const std::string to(link, std::size_t(n));
    path = to[0] == '/' ? to : DirectoryOf(path) + "/" + to;
  }
}

// The start of name that fits in size bytes, cut between letters: a UTF-8 letter cut in two
// would leave a name that shows as garbage.
std::string StartOf(const std::string& name, std::size_t size) {
  if (name.size() <= size) return name;
  while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80) --size;
  return name.substr(0, size);
}

// A new, hidden file beside path, created with 0666 less the umask, as a plain create would be.
// Its name starts with as much of path's name as the folder's limit on a name leaves room for
// beside the suffix that makes it unique: a file whose own name is near the limit is saved too.
int CreateBeside(const std::string& path, std::string& tempName) {
  static unsigned counter = 0;
  const std::string dir = DirectoryOf(path), base = BaseOf(path);
  const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  const std::size_t nameMax = limit > 0 ? std::size_t(limit) : NAME_MAX;
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    const std::string suffix =
        "." + std::to_string(getpid()) + "." + std::to_string(++counter) + "." + std::to_string(ts.tv_nsec) + ".tmp";
    const std::size_t room = nameMax > suffix.size() + 1 ? nameMax - suffix.size() - 1 : 0;
    tempName = dir + "/." + StartOf(base, room) + suffix;
    const int fd = open(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// 0, or the errno of the failed write.
int WriteAll(int fd, const char* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += std::size_t(n);
  }
  return 0;
}

void SyncFolderOf(const std::string& path) {
  const int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
}

// Whether name is a regular file holding exactly the first size bytes of fd. Whatever else holds
// the name is not opened (see OpenIfRegular).
bool SameContent(const std::string& name, int fd, off_t size) {
  int error = 0;
  const int other = OpenIfRegular(name, O_RDONLY, error);
  if (other < 0) return false;
  struct stat st;
  bool same = ::fstat(other, &st) == 0 && st.st_size == size;
  char a[4096], b[4096];
  for (off_t at = 0; same && at < size;) {
    const ssize_t n = ::pread(fd, a, sizeof a, at);
    const ssize_t m = n > 0 ? ::pread(other, b, std::size_t(n), at) : -1;
    same = n > 0 && m == n && std::memcmp(a, b, std::size_t(n)) == 0;
    at += n;
  }
  ::close(other);
  return same;
}

// The folder will not take a new file or a rename, though the file in it may still be writable.
// Only these: a full disk (ENOSPC) must never lead to truncating the one good copy.
bool FolderRefuses(int code) { return code == EACCES || code == EPERM || code == EROFS; }

// The save without a file beside it: the file is opened before it is truncated, so that only a
// regular one is, and the text is synced before the save counts as done.
void RewriteInPlace(const std::string& target, const std::string& shownName, const std::string& text) {
  const int fd = OpenRegular(target, O_WRONLY, shownName);
  if (::ftruncate(fd, 0) != 0) CloseAndThrow(fd, errno);
  if (const int code = WriteAll(fd, text.data(), text.size())) CloseAndThrow(fd, code);
  if (::fsync(fd) != 0) CloseAndThrow(fd, errno);
  if (::close(fd) != 0 && errno != EINTR) ThrowIO(errno);
}

}  // namespace

TSettingsTextFile::~TSettingsTextFile() { Release(); }

void TSettingsTextFile::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = len_ = 0;
  eof_ = false;
}

void TSettingsTextFile::Assign(const std::string& name) {
  // The platform forgets an open file here; we also give its descriptor back.
  Release();
  name_ = name;
}

void TSettingsTextFile::Reset() {
  Release();
  fd_ = OpenRegular(name_, O_RDONLY, name_);
}

std::string TSettingsTextFile::ReadLn() {
  if (fd_ < 0) ThrowIO(EBADF);
  std::string line;
  for (;;) {
    if (pos_ == len_) {
      if (eof_) return line;
      const ssize_t n = ::read(fd_, buf_, sizeof buf_);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowIO(errno);
      }
      pos_ = 0;
      len_ = std::size_t(n);
      if (n == 0) {
        eof_ = true;
        return line;
      }
    }
    const char* start = buf_ + pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
    const char* end = lf ? lf : buf_ + len_;
    // A CR is either part of the line end or a lone one that is dropped: none stays in the text.
    // Runs between CRs go in whole: a line can be megabytes long.
    for (const char* p = start; p != end;) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p)));
      const char* runEnd = cr ? cr : end;
      line.append(p, std::size_t(runEnd - p));
      p = cr ? cr + 1 : end;
    }
    pos_ = std::size_t(end - buf_);
    if (lf) {
      ++pos_;
      return line;
    }
  }
}

void TSettingsTextFile::Close() {
  if (fd_ < 0) ThrowIO(EBADF);
  const int fd = fd_;
  fd_ = -1;
  pos_ = len_ = 0;
  eof_ = false;
  // After EINTR the descriptor is gone on Linux; only a real failure is one.
  if (::close(fd) != 0 && errno != EINTR) ThrowIO(errno);
}

void TSettingsTextFile::Rewrite(const std::string& text) {
  Release();
  // The name as an open resolves it, links in its folders counted with the others: too many links
  // fail here as they would fail an open.
  struct stat old;
  const bool exists = ::stat(name_.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) ThrowIO(errno);
  const std::string target = ReplaceTarget(name_);

  // A rename would pass over the file's own permission, and root passes every access test:
  // a file that its mode makes read-only is refused here as a plain open for writing would be.
  // Nor may a rename put a file in the place of a FIFO or a device.
  if (exists) {
    if (S_ISDIR(old.st_mode)) ThrowIO(EISDIR);
    if (!S_ISREG(old.st_mode)) ThrowNotRegular(name_);
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) ThrowIO(errno);
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) ThrowIO(EACCES);
  }

  std::string tempName;
  const int fd = CreateBeside(target, tempName);
  if (fd < 0) {
    const int code = errno;
    if (exists && FolderRefuses(code)) return RewriteInPlace(target, name_, text);
    ThrowIO(code);
  }
  auto fail = [&](int code) {
    ::close(fd);
    ::unlink(tempName.c_str());
    ThrowIO(code);
  };
  if (exists) {
    if (fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
    // Keeps the owner when root saves a user's file; anyone else cannot and need not.
    if (geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) (void)!fchown(fd, old.st_uid, old.st_gid);
  }
  if (const int code = WriteAll(fd, text.data(), text.size())) fail(code);
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0 && errno != EINTR) {
    const int code = errno;
    ::unlink(tempName.c_str());
    ThrowIO(code);
  }
  if (::rename(tempName.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(tempName.c_str());
    // A sticky folder lets us create files but not replace another user's.
    if (exists && FolderRefuses(code)) return RewriteInPlace(target, name_, text);
    ThrowIO(code);
  }
  // The new file is in place and its data on disk; syncing the folder only makes the rename
  // itself durable, so a failure there is no failure of the save.
  SyncFolderOf(target);
}

void CloseSettingsFile() { SetFile.Close(); }

bool SettingsFileIsOpen() { return SetFile.IsOpen(); }

void ReadSettingsFile(TSettings& s) {
  TSettingsTextFile& f = SetFile;
  f.Assign(SettingsFileName);
  try {
    f.Reset();
  } catch (const EInOutError& e) {
    // No file, a link to none and a directory of that name all count as no file.
    if (e.errorCode() == ENOENT || e.errorCode() == EISDIR) return;
    throw;
  }
  // Each value is stored as soon as its line is read: a bad line leaves the ones before it stored.
  auto whole = [] { return StrToInt(SetFile.ReadLn()); };
  s.ColorR = std::uint8_t(whole());
  s.ColorG = std::uint8_t(whole());
  s.ColorY = std::uint8_t(whole());
  s.ColorB = std::uint8_t(whole());
  s.FonR = std::uint8_t(whole());
  s.FonG = std::uint8_t(whole());
  s.FonY = std::uint8_t(whole());
  s.FonB = std::uint8_t(whole());
  s.ZadMax = std::uint8_t(whole());
  s.ZadMin = std::uint8_t(whole());
  s.ZadT = std::uint8_t(whole());
  s.Kind = std::uint8_t(whole());
  s.Sleep = std::uint8_t(whole());
  s.ARU = std::uint8_t(whole());
  s.Zat = std::uint16_t(whole());
  s.Os = StrToFloat(f.ReadLn());
  s.TipComp = std::uint8_t(whole());
  s.UrovenR = whole();
  s.UrovenG = whole();
  s.UrovenY = whole();
  s.UrovenB = whole();
  // The band edges are written as float text but are whole numbers, and read as such.
  s.FreqMinR = whole();
  s.FreqMaxR = whole();
  s.FreqMinG = whole();
  s.FreqMaxG = whole();
  s.FreqMinY = whole();
  s.FreqMaxY = whole();
  s.FreqMinB = whole();
  s.FreqMaxB = whole();
  s.ZatF = std::uint16_t(whole());
  f.Close();
}

std::string SettingsFileText(const TSettings& s) {
  const std::string sep = DecimalSeparator();
  std::string t;
  auto whole = [&t](std::int64_t v) { t += IntToStr(v) + "\r\n"; };
  auto real = [&t, &sep](long double v) { t += FloatToStr(v, sep) + "\r\n"; };
  for (std::uint8_t v : {s.ColorR, s.ColorG, s.ColorY, s.ColorB, s.FonR, s.FonG, s.FonY, s.FonB, s.ZadMax, s.ZadMin,
                         s.ZadT, s.Kind, s.Sleep, s.ARU})
    whole(v);
  whole(s.Zat);
  real(s.Os);  // widened without rounding: the float nearest 1.1 prints as 1.10000002384186
  whole(s.TipComp);
  for (std::int32_t v : {s.UrovenR, s.UrovenG, s.UrovenY, s.UrovenB}) whole(v);
  for (long double v : {s.FreqMinR, s.FreqMaxR, s.FreqMinG, s.FreqMaxG, s.FreqMinY, s.FreqMaxY, s.FreqMinB, s.FreqMaxB})
    real(v);
  real(s.ZatF);
  return t;
}

void WriteSettingsFile(const TSettings& s) {
  const std::string text = SettingsFileText(s);
  SetFile.Assign(SettingsFileName);
  SetFile.Rewrite(text);
}

void WriteDefaultSettingsFile() {
  std::string text;
  for (std::int32_t v : DefaultSettingsValues) text += IntToStr(v) + "\r\n";
  SetFile.Assign(SettingsFileName);
  SetFile.Rewrite(text);
}

std::string KeepBadSettingsFile() {
  const std::string file = SettingsFileName, kept = file + ".bad";
  const int from = OpenRegular(file, O_RDONLY, file);
  struct stat st;
  if (::fstat(from, &st) != 0) CloseAndThrow(from, errno);
  // Written whole under a temporary name first, so a failed copy never shows as a kept one.
  std::string tempName;
  const int fd = CreateBeside(kept, tempName);
  if (fd < 0) CloseAndThrow(from, errno);
  auto fail = [&](int code) {
    ::close(fd);
    ::unlink(tempName.c_str());
    ThrowIO(code);
  };
  // The copy is as private as the file.
  int code = ::fchmod(fd, st.st_mode & 0777) != 0 ? errno : 0;
  off_t size = 0;
  char buf[65536];
  while (code == 0) {
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) code = errno;
      continue;
    }
    code = WriteAll(fd, buf, std::size_t(n));
    size += n;
  }
  ::close(from);
  if (code != 0) fail(code);
  if (::fsync(fd) != 0) fail(errno);

  for (int n = 0; n < 10000; ++n) {
    const std::string name = n == 0 ? kept : kept + "." + std::to_string(n);
    // Only into a free name, atomically, so two starts at once cannot take the same one; a hard
    // link does the same where the file system cannot rename that way.
    int rc = ::renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      rc = ::link(tempName.c_str(), name.c_str());
      if (rc == 0) ::unlink(tempName.c_str());
    }
    if (rc == 0) {
      // Synced already: a failed close loses nothing.
      ::close(fd);
      SyncFolderOf(name);
      return name;
    }
    if (errno != EEXIST) fail(errno);
    // A file whose defaults cannot be written stays as it was and is kept again at every start.
    if (SameContent(name, fd, size)) {
      ::close(fd);
      ::unlink(tempName.c_str());
      return name;
    }
  }
  fail(EEXIST);
  return {};
}
