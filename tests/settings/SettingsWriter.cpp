// Saves two sets of settings in turn into "set.dat" of the directory it is given, without end,
// until it is killed. Says "ready" after a first save of the first set, so that the saves a kill
// meets run at full pace.
//   settings_writer <directory> <comma|point>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Locale.h"
#include "SettingsFileIO.h"
#include "SettingsWriterValues.h"

int main(int argc, char** argv) {
  if (argc != 3 || chdir(argv[1]) != 0) return 2;
  velmora_test::UseSeparator(std::strcmp(argv[2], "comma") == 0);
  const TSettings sets[2] = {velmora_test::WriterSettings(0), velmora_test::WriterSettings(1)};
  WriteSettingsFile(sets[0]);
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (unsigned i = 1;; ++i) WriteSettingsFile(sets[i % 2]);
}
