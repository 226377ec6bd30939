// A settings file with one very long line, read until the line's conversion fails, as a mode
// button does. Goal: time in proportion to the line's length (bytes_per_second flat across the
// sizes), a 100 MB line in seconds at most, and a message of at most 100 quoted characters
// whatever the length (the counter message_bytes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QLocale>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CommonTypes.h"
#include "Exceptions.h"
#include "SettingsFileIO.h"

namespace {

// A private current folder holding set.dat: the good lines before the long one, then the long
// line, which does not convert.
class LongLineFile {
 public:
  LongLineFile(int line, std::size_t length) {
    char tmpl[] = "/tmp/velmora-bench-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::abort();
    dir_ = tmpl;
    std::ofstream out(SettingsFileName, std::ios::binary);
    for (int i = 1; i < line; ++i) out << "1\r\n";
    // Line 16 as a float beyond every float's range; any other as a whole number far too large.
    out << '1' << std::string(length - 1, '0') << "\r\n";
  }
  ~LongLineFile() {
    unlink(SettingsFileName);
    if (chdir("/") == 0) rmdir(dir_.c_str());
  }

 private:
  std::string dir_;
};

void ReadLongLine(benchmark::State& state, int line) {
  QLocale::setDefault(QLocale::c());
  const std::size_t length = std::size_t(state.range(0));
  LongLineFile file(line, length);
  std::size_t messageBytes = 0;
  for (auto _ : state) {
    TSettings s{};
    try {
      ReadSettingsFile(s);
      state.SkipWithError("the long line converted");
      return;
    } catch (const EConvertError& e) {
      messageBytes = std::string(e.what()).size();
    }
    CloseSettingsFile();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(length));
  state.counters["message_bytes"] = double(messageBytes);
}

void BM_LongWholeNumberLine(benchmark::State& state) { ReadLongLine(state, 1); }
void BM_LongFloatLine(benchmark::State& state) { ReadLongLine(state, 16); }

}  // namespace

BENCHMARK(BM_LongWholeNumberLine)->RangeMultiplier(10)->Range(1 << 20, 100 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongFloatLine)->RangeMultiplier(10)->Range(1 << 20, 100 << 20)->Unit(benchmark::kMillisecond);
