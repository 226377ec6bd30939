// Any bytes as "set.dat", read under both decimal separators. The reader may only raise the
// conversion error, with a message of bounded length that no byte of the line cuts short; it must
// leave the file open exactly when it raised; and settings it read must save to a file that reads
// back to the same settings.
#include <fcntl.h>
#include <unistd.h>

#include <QLocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Exceptions.h"
#include "SettingsFileIO.h"

namespace {

std::string workDir;

void RemoveWorkDir() {
  std::error_code ec;
  if (!workDir.empty()) std::filesystem::remove_all(workDir, ec);
}

void WriteRaw(const std::uint8_t* data, std::size_t size) {
  const int fd = open(SettingsFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += std::size_t(n);
  }
  close(fd);
}

bool Same(const TSettings& a, const TSettings& b) {
  return a.ColorR == b.ColorR && a.ColorG == b.ColorG && a.ColorY == b.ColorY && a.ColorB == b.ColorB &&
         a.FonR == b.FonR && a.FonG == b.FonG && a.FonY == b.FonY && a.FonB == b.FonB && a.ZadMax == b.ZadMax &&
         a.ZadMin == b.ZadMin && a.ZadT == b.ZadT && a.Kind == b.Kind && a.Sleep == b.Sleep && a.ARU == b.ARU &&
         a.Zat == b.Zat && a.Os == b.Os && a.TipComp == b.TipComp && a.UrovenR == b.UrovenR && a.UrovenG == b.UrovenG &&
         a.UrovenY == b.UrovenY && a.UrovenB == b.UrovenB && a.FreqMinR == b.FreqMinR && a.FreqMaxR == b.FreqMaxR &&
         a.FreqMinG == b.FreqMinG && a.FreqMaxG == b.FreqMaxG && a.FreqMinY == b.FreqMinY && a.FreqMaxY == b.FreqMaxY &&
         a.FreqMinB == b.FreqMinB && a.FreqMaxB == b.FreqMaxB && a.ZatF == b.ZatF;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The reader works on "set.dat" of the current directory: give it a private one, in memory.
  // Paths on the command line (corpus folders, -artifact_prefix and the like) keep meaning what
  // they meant where the fuzzer was started, and findings land there too.
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  const std::string started = std::filesystem::current_path().string() + "/";
  bool prefixGiven = false;
  for (int i = 0; i < *argc; ++i) {
    std::string a = (*argv)[i];
    const std::size_t eq = a.find('=');
    if (i > 0 && a[0] != '-' && a[0] != '/')
      a = started + a;
    else if (a[0] == '-' && eq != std::string::npos && eq + 1 < a.size() && a[eq + 1] != '/' &&
             (a.find("_prefix=") != std::string::npos || a.find("_path=") != std::string::npos ||
              a.rfind("-dict=", 0) == 0))
      a.insert(eq + 1, started);
    prefixGiven |= a.rfind("-artifact_prefix=", 0) == 0;
    args.push_back(a);
  }
  if (!prefixGiven) args.push_back("-artifact_prefix=" + started);
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argc = int(args.size());
  *argv = pointers.data();

  const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = base + "/velmora-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) std::abort();
  workDir = tmpl;
  std::atexit(RemoveWorkDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QLocale locales[2] = {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)};
  for (const QLocale& locale : locales) {
    QLocale::setDefault(locale);
    WriteRaw(data, size);
    TSettings s{};
    bool read = true;
    try {
      ReadSettingsFile(s);
    } catch (const EConvertError& e) {
      // The quote is cut at 100 characters of at most four bytes, an ellipsis added; a NUL byte
      // shows as a character of three, so the message as a C string still ends as it should.
      const std::string_view message = e.what();
      const std::string_view ends[] = {"' is not a valid integer value", "' is not a valid floating point value"};
      if (message.size() > 1 + 100 * 4 + 3 + ends[1].size()) __builtin_trap();
      if (message.substr(0, 1) != "'" || (!message.ends_with(ends[0]) && !message.ends_with(ends[1]))) __builtin_trap();
      read = false;
    }
    if (SettingsFileIsOpen() == read) __builtin_trap();
    if (!read) {
      CloseSettingsFile();
      continue;
    }
    WriteSettingsFile(s);
    TSettings back{};
    ReadSettingsFile(back);
    if (!Same(s, back)) __builtin_trap();
  }
  return 0;
}
